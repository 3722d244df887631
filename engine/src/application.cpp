/*
 * Keeps the most recently constructed application and the context attributes in file-level
 * globals; the attributes can be set before any application exists.
 */
#include "qb/application.h"

namespace qb {
namespace {
Application* g_app = nullptr;
ContextAttributes g_attrs;
}  // namespace

Application::Application() { g_app = this; }
Application::~Application() {
  // A newer instance may hold the slot by now; it stays.
  if (g_app == this) g_app = nullptr;
}
Application* Application::getInstance() { return g_app; }
void Application::setContextAttributes(const ContextAttributes& a) { g_attrs = a; }
const ContextAttributes& Application::getContextAttributes() { return g_attrs; }

}  // namespace qb
