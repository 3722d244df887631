#include "qb/application.h"

namespace qb {
namespace {
Application* g_app = nullptr;
GLContextAttrs g_attrs;
}  // namespace

Application::Application() { g_app = this; }
Application::~Application() {
  if (g_app == this) g_app = nullptr;
}
Application* Application::getInstance() { return g_app; }
void Application::setGLContextAttrs(const GLContextAttrs& a) { g_attrs = a; }
const GLContextAttrs& Application::getGLContextAttrs() { return g_attrs; }

}  // namespace qb
