// Until the window exists: keeps registrations and returns at once.
#include "shell/app_builder.h"

namespace lumvale::shell {

namespace {
class StandInBuilder final : public AppBuilder {
 public:
  AppBuilder& plugin(Plugin) override { return *this; }
  AppBuilder& invoke_handler(InvokeHandler handler) override {
    handler_ = std::move(handler);
    return *this;
  }
  Expected<int, std::string> run(AppConfiguration) override { return 0; }

 protected:
  StateRegistry& registry() override { return registry_; }

 private:
  StateRegistry registry_;
  InvokeHandler handler_;
};
}  // namespace

std::unique_ptr<AppBuilder> make_app_builder() { return std::make_unique<StandInBuilder>(); }

}  // namespace lumvale::shell
