#pragma once
// What start-up needs of the window shell: register plugins, shared state and
// the command handler, then build the application and run its loop.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/app_configuration.h"
#include "common/expected.h"

namespace lumvale::shell {

// The arguments of a call: the JSON the page sent, or raw bytes.
struct BytesPayload {
  std::vector<std::uint8_t> bytes;
};
using Payload = std::variant<nlohmann::ordered_json, BytesPayload>;

// Answers one call exactly once, with JSON text: the reply, or the error value
// the page's promise rejects with.
class Responder {
 public:
  virtual ~Responder() = default;
  virtual void resolve(std::string json) = 0;
  virtual void reject(std::string json) = 0;
};

// Shared state objects, found by their type.
class StateRegistry {
 public:
  template <class T>
  void manage(std::shared_ptr<T> state) {
    states_[std::type_index(typeid(T))] = std::move(state);
  }
  // Null when nothing of that type was registered.
  template <class T>
  T* find() const {
    auto it = states_.find(std::type_index(typeid(T)));
    return it == states_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

struct Invoke {
  std::string_view command;
  const Payload& payload;
  Responder& responder;
  const StateRegistry& state;
};

// Returns false, without answering, for a command it does not know.
using InvokeHandler = std::function<bool(Invoke&)>;

enum class Plugin { Opener, Dialog, Fs };

// The shell's answer to a command that no handler knows.
inline std::string command_not_found(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

class AppBuilder {
 public:
  virtual ~AppBuilder() = default;
  virtual AppBuilder& plugin(Plugin plugin) = 0;
  template <class T>
  AppBuilder& manage(std::shared_ptr<T> state) {
    registry().manage(std::move(state));
    return *this;
  }
  virtual AppBuilder& invoke_handler(InvokeHandler handler) = 0;
  // Builds the application and runs its event loop to the end. The value is
  // the exit status; the error describes why the application could not be built.
  virtual Expected<int, std::string> run(AppConfiguration config) = 0;

 protected:
  virtual StateRegistry& registry() = 0;
};

// The builder of this program's shell.
std::unique_ptr<AppBuilder> make_app_builder();

}  // namespace lumvale::shell
