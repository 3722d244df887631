// Gives every backend library at least one object file, so each builds even while a backend is
// still being written.
namespace qb::backends {
int anchor = 0;
}  // namespace qb::backends
