// The page's calls: the script-message handler of the isolated world, routing
// to the shell's services or the command handler, and the replies.

#include <string>

#include "common/json_writer.h"
#include "shell/bridge_scripts.h"
#include "shell/page_call.h"
#include "shell/shell_context.h"

namespace lumvale::shell {

// Holds its own reference to the context and to WebKit's reply, so an answer can still be given
// after the message handler has returned.
Reply::Reply(JSCContext* jsc, WebKitScriptMessageReply* reply)
    : jsc_(JSC_CONTEXT(g_object_ref(jsc))), reply_(webkit_script_message_reply_ref(reply)) {}

// When the last owner lets go without answering, the page's promise is rejected instead of staying
// pending. This must come before the two unrefs, because sending uses both objects.
Reply::~Reply() {
  if (!answered_) reject_text("the call was dropped without an answer");
  webkit_script_message_reply_unref(reply_);
  g_object_unref(jsc_);
}

// The text is encoded as a JSON string because the page parses the detail of an error just as it
// parses a result.
void Reply::reject_text(std::string_view text) { send("err", json::string_value(text)); }

void Reply::send(const char* kind, const std::string& json) {
  // The first answer wins and later ones are dropped silently, which also keeps the destructor
  // quiet after a normal reply.
  if (answered_) return;
  answered_ = true;
  // The text goes to WebKit as it is, without a copy of our own: a query's
  // reply can be hundreds of megabytes.
  g_autoptr(GBytes) bytes = g_bytes_new_static(json.data(), json.size());
  g_autoptr(JSCValue) text = jsc_value_new_string_from_bytes(jsc_, bytes);
  g_autoptr(JSCValue) envelope = jsc_value_new_object(jsc_, nullptr, nullptr);
  // The property name, "ok" or "err", is what the relay script looks at to choose between
  // resolving and rejecting.
  jsc_value_object_set_property(envelope, kind, text);
  webkit_script_message_reply_return_value(reply_, envelope);
}

namespace {

// WebKit gives a null URI before anything is loaded, and a string_view must not be built from
// null.
std::string_view uri_or_empty(const char* uri) { return uri ? uri : ""; }

bool offered(const ShellContext& shell, std::string_view service) {
  if (service == "window") return true;  // part of the shell itself
  if (service == "dialog") return shell.plugins.count(Plugin::Dialog) > 0;
  if (service == "fs") return shell.plugins.count(Plugin::Fs) > 0;
  if (service == "opener") return shell.plugins.count(Plugin::Opener) > 0;
  return false;
}

void run_service(ShellContext& shell, std::string_view command, const nlohmann::ordered_json& args,
                 std::shared_ptr<Reply> reply) {
  // For "plugin:dialog|open" the bar is at 13, so the service is the 6 characters from 7,
  // "dialog", and the name is "open". Without a bar both are empty and the call ends as not found,
  // if it is granted at all.
  const auto bar = command.find('|');
  const std::string_view service = command.substr(7, bar == std::string_view::npos ? 0 : bar - 7);
  const std::string_view name = bar == std::string_view::npos ? std::string_view{} : command.substr(bar + 1);
  // The origin is read from the view at the time of the call, and a missing view counts as not our
  // own.
  const CallOrigin from{shell.config.window.label,
                        shell.view != nullptr && is_own_uri(uri_or_empty(webkit_web_view_get_uri(shell.view)))};
  // The grant is checked before the service is looked up, so a call without one gets the same
  // refusal whether or not its plugin is registered.
  if (!is_granted(shell.config.permissions, command, from)) {
    reply->reject_text(not_allowed(command, from));
    return;
  }
  if (offered(shell, service)) {
    // The dialog takes over the reply and may answer later. The other services only borrow it and
    // have to answer before they return, since this function then drops the last owner and the
    // destructor rejects the call.
    if (service == "dialog" && name == "open") return dialog_open(shell, args, std::move(reply));
    if (service == "fs" && name == "stat") return fs_stat(shell, args, *reply);
    if (service == "window" && name == "maximize") return window_maximize(shell, *reply);
    if (service == "opener" && name == "open_url") return opener_open_url(shell, args, *reply);
  }
  reply->reject_text(command_not_found(command));
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* message_reply,
                           gpointer data) {
  auto& shell = *static_cast<ShellContext*>(data);
  return guarded("page call", [&] {
    // The reply's values are made in the context WebKit handed the message in:
    // values from a JavaScriptCore context of our own (a second VM in this
    // process) corrupted the heap after a few hundred replies.
    auto reply = std::make_shared<Reply>(jsc_value_get_context(value), message_reply);
    // Our own scripts post a string, so anything else is refused before it is parsed.
    if (!jsc_value_is_string(value)) {
      reply->reject_text("a call must be one JSON text");
      return TRUE;
    }
    g_autofree gchar* text = jsc_value_to_string(value);
    auto call = read_page_call(text);
    if (!call) {
      reply->reject_text(call.error());
      return TRUE;
    }
    route_call(shell, call->command, std::move(call->args), std::move(reply));
    // TRUE tells WebKit that the message was handled, for refused calls as well.
    return TRUE;
  });
}

}  // namespace

void route_call(ShellContext& shell, std::string_view command, nlohmann::ordered_json args,
                std::shared_ptr<Reply> reply) {
  // Names with this prefix never reach the command handler, even when no service matches. A
  // command shorter than 7 characters is fine here, as substr just returns what there is.
  if (command.substr(0, 7) == "plugin:") return run_service(shell, command, args, std::move(reply));
  // The payload lives only until this function returns, and the call refers to it without owning
  // it.
  const Payload payload{std::move(args)};
  answer_command(shell.handler, *shell.registry, command, payload, *reply);
}

void install_bridge(ShellContext& shell, WebKitUserContentManager* ucm) {
  // Connected before the handler is registered, so that no message can arrive unheard. The part
  // after "::" limits the signal to our handler's name, and the shell is passed as a bare pointer,
  // so it must outlive the connection.
  g_signal_connect(ucm, (std::string("script-message-with-reply-received::") + scripts::kHandler).c_str(),
                   G_CALLBACK(on_script_message), &shell);
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, scripts::kHandler, scripts::kWorld);

  // The scripts run only on pages that match this pattern, so a foreign page loaded in the view
  // gets neither the relay nor invoke.
  const std::string own = std::string(kScheme) + "://" + kHost + "/*";
  const char* allow[] = {own.c_str(), nullptr};
  // A null world means the page's own world; a named one keeps the script's variables apart from
  // the page's.
  auto add = [&](const char* source, const char* world) {
    g_autoptr(WebKitUserScript) script =
        world ? webkit_user_script_new_for_world(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, allow, nullptr)
              : webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(ucm, script);
  };
  add(scripts::kRelay, scripts::kWorld);
  if (shell.plugins.count(Plugin::Opener)) add(scripts::kLinkOpener, scripts::kWorld);
  add(scripts::kPageInvoke, nullptr);
}

}  // namespace lumvale::shell
