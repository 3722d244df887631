// The application delegate the host drives: it is asked for the GL context attributes before the
// view exists, told when launching has finished, and when the app goes to the background and comes
// back. One delegate exists at a time; creating a new one replaces the previous.
#pragma once

namespace qb {

struct ContextAttributes {
  int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8;
  int depthBits = 24, stencilBits = 8;
  int multisamplingCount = 0;
};

class Application {
 public:
  Application();
  virtual ~Application();
  static Application* getInstance();

  virtual void initContextAttributes() {}
  virtual bool applicationDidFinishLaunching() = 0;
  virtual void applicationDidEnterBackground() {}
  virtual void applicationWillEnterForeground() {}

  static void setContextAttributes(const ContextAttributes& a);
  static const ContextAttributes& getContextAttributes();
};

}  // namespace qb
