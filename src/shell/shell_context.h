#pragma once
// What the running shell shares between its GTK callbacks. One per run, owned
// by the builder; the callbacks reach it through their user data.

#include <gtk/gtk.h>
#include <jsc/jsc.h>
#include <webkit2/webkit2.h>

#include <exception>
#include <memory>
#include <set>
#include <string>

#include "config/app_configuration.h"
#include "shell/app_builder.h"
#include "shell/permissions.h"

namespace lumvale::shell {


struct ShellContext {
  AppConfiguration config;
  const StateRegistry* registry = nullptr;
  InvokeHandler handler;
  std::set<Plugin> plugins;
  std::unique_ptr<FsScope> fs_scope;
  bool automation = false;

  GtkApplication* app = nullptr;
  WebKitWebContext* web_context = nullptr;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
};

// Runs `f`, turning anything it throws into one line on standard error:
// nothing may unwind into GLib.
template <class F>
auto guarded(const char* where, F&& f) noexcept -> decltype(f()) {
  try {
    return f();
  } catch (const std::exception& e) {
    g_printerr("lumvale shell: %s failed: %s\n", where, e.what());
  } catch (...) {
    g_printerr("lumvale shell: %s failed\n", where);
  }
  if constexpr (!std::is_void_v<decltype(f())>) return decltype(f()){};
}

// Connects the bridge: the isolated-world handler and the page's scripts.
void install_bridge(ShellContext& shell, WebKitUserContentManager* ucm);

// One call of the page, already split from its JSON text, routed to a shell
// service or the command handler.
class Reply;
void route_call(ShellContext& shell, std::string_view command, nlohmann::ordered_json args,
                std::shared_ptr<Reply> reply);

// Answers one call of the page exactly once; later answers are ignored. A
// reply dropped without an answer rejects the call.
class Reply final : public Responder {
 public:
  Reply(JSCContext* jsc, WebKitScriptMessageReply* reply);
  ~Reply() override;
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;
  void resolve(std::string json) override { send("ok", json); }
  void reject(std::string json) override { send("err", json); }
  // Rejects with a plain text, as the shell's own error value.
  void reject_text(std::string_view text);

 private:
  void send(const char* kind, const std::string& json);
  JSCContext* jsc_;
  WebKitScriptMessageReply* reply_;
  bool answered_ = false;
};

// The shell's own services; each answers through `reply`.
void dialog_open(ShellContext& shell, const nlohmann::ordered_json& args, std::shared_ptr<Reply> reply);
void fs_stat(ShellContext& shell, const nlohmann::ordered_json& args, Reply& reply);
void window_maximize(ShellContext& shell, Reply& reply);
void opener_open_url(ShellContext& shell, const nlohmann::ordered_json& args, Reply& reply);

}  // namespace lumvale::shell
