// The window shell on GTK 3 and WebKitGTK: the application, its one window,
// the page's URI scheme and what the web view may navigate to.

#include <glib-unix.h>
#include <libsoup/soup.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/page_request.h"
#include "shell/permissions.h"
#include "shell/shell_context.h"

namespace lumvale::shell {

namespace {

bool own(const char* uri) { return uri && is_own_uri(uri); }

void finish_not_found(WebKitURISchemeRequest* request) {
  g_autoptr(GError) error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such page file");
  webkit_uri_scheme_request_finish_error(request, error);
}

void on_page_request(WebKitURISchemeRequest* request, gpointer data) {
  auto& shell = *static_cast<ShellContext*>(data);
  guarded("page file request", [&] {
    if (!own(webkit_uri_scheme_request_get_uri(request))) return finish_not_found(request);
    const char* path = webkit_uri_scheme_request_get_path(request);
    auto file = answer_page_request(shell.config.page_files, path ? path : "");
    if (!file) return finish_not_found(request);

    auto* body = new std::string(std::move(file->body));
    g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body);
    g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);
    g_autoptr(WebKitURISchemeResponse) response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    webkit_uri_scheme_response_set_content_type(response, file->content_type.c_str());
    // fetch() reads the type from the headers, not from the response's own field.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(headers, "Content-Type", file->content_type.c_str());
    if (shell.config.security.content_security_policy) {
      soup_message_headers_replace(headers, "Content-Security-Policy",
                                   shell.config.security.content_security_policy->c_str());
    }
    for (const auto& [name, value] : shell.config.security.headers) {
      soup_message_headers_replace(headers, name.c_str(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
  });
}

// Only our own page may be shown: every other navigation, in the main frame
// or a subframe, and every new window elsewhere is refused.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  // FALSE leaves the decision to WebKit's default handling, which is also where response decisions
  // go; TRUE says the matter is settled, here by the ignore. A navigation without an address is
  // refused too, since own is false for null.
  return guarded("navigation policy", [&]() -> gboolean {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      return FALSE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    if (!own(webkit_uri_request_get_uri(request))) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    return FALSE;
  });
}

// The program opens one window: a page that asks for another gets none.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// Destroying the window runs on_window_destroy. With its last window gone the GtkApplication
// leaves its main loop, and g_application_run returns in run.
void on_view_close(WebKitWebView*, gpointer data) {
  auto& shell = *static_cast<ShellContext*>(data);
  guarded("closing the view", [&] {
    if (shell.window) gtk_widget_destroy(shell.window);
  });
}

// Both pointers are borrowed, so they are cleared as soon as the window is destroyed. run then
// skips its own destroy, and run_service sees a null view instead of a dangling one.
void on_window_destroy(GtkWidget*, gpointer data) {
  auto& shell = *static_cast<ShellContext*>(data);
  shell.window = nullptr;
  shell.view = nullptr;
}

// Hands the session the view that already exists instead of making a new one. WebKit expects such
// a view to have been created as controlled by automation, which open_main_window sees to.
WebKitWebView* on_automation_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<ShellContext*>(data)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto& shell = *static_cast<ShellContext*>(data);
  guarded("automation", [&] {
    g_autoptr(WebKitApplicationInfo) info = webkit_application_info_new();
    webkit_application_info_set_name(info, shell.config.product_name.c_str());
    webkit_application_info_set_version(info, static_cast<guint64>(shell.config.version.major),
                                        static_cast<guint64>(shell.config.version.minor),
                                        static_cast<guint64>(shell.config.version.patch));
    webkit_automation_session_set_application_info(session, info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_view), &shell);
  });
}

std::string user_dir(const char* base) {
  g_autofree gchar* path = g_build_filename(base, "lumvale", nullptr);
  return path;
}

WebKitWebContext* make_web_context(ShellContext& shell) {
  // Kept between runs: the page keeps its theme in local storage.
  const std::string data_dir = user_dir(g_get_user_data_dir());
  const std::string cache_dir = user_dir(g_get_user_cache_dir());
  g_autoptr(WebKitWebsiteDataManager) data = webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);

  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
  webkit_web_context_register_uri_scheme(context, kScheme, on_page_request, &shell, nullptr);

  if (shell.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &shell);
  }
  return context;
}

void open_main_window(ShellContext& shell) {
  const WindowConfig& record = shell.config.window;
  shell.web_context = make_web_context(shell);

  g_autoptr(WebKitUserContentManager) ucm = webkit_user_content_manager_new();
  install_bridge(shell, ucm);

  // Whether automation drives the view is fixed when the view is made.
  shell.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shell.web_context,
                                            "user-content-manager", ucm, "is-controlled-by-automation",
                                            shell.automation ? TRUE : FALSE, nullptr));
  g_signal_connect(shell.view, "decide-policy", G_CALLBACK(on_decide_policy), &shell);
  g_signal_connect(shell.view, "create", G_CALLBACK(on_create), &shell);
  // The page may not close its window (window.close()); a WebDriver session
  // ends by closing the view, so only then does closing reach the window.
  if (shell.automation) g_signal_connect(shell.view, "close", G_CALLBACK(on_view_close), &shell);

  GtkWidget* window = gtk_application_window_new(shell.app);
  shell.window = window;
  gtk_widget_set_name(window, record.label.c_str());
  gtk_window_set_title(GTK_WINDOW(window), record.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), static_cast<int>(record.width), static_cast<int>(record.height));
  gtk_window_set_resizable(GTK_WINDOW(window), record.resizable);

  const WindowIcon& icon = shell.config.default_window_icon;
  // The pixels are static data: the pixbuf borrows them.
  g_autoptr(GdkPixbuf) pixbuf = gdk_pixbuf_new_from_data(icon.rgba, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                               static_cast<int>(icon.height), static_cast<int>(icon.width * 4),
                                               nullptr, nullptr);
  gtk_window_set_icon(GTK_WINDOW(window), pixbuf);

  g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroy), &shell);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(shell.view));
  if (record.maximized) gtk_window_maximize(GTK_WINDOW(window));
  if (record.fullscreen) gtk_window_fullscreen(GTK_WINDOW(window));

  const std::string page = std::string(kScheme) + "://" + kHost + "/" + record.url;
  webkit_web_view_load_uri(shell.view, page.c_str());
  gtk_widget_show_all(window);
  gtk_window_present(GTK_WINDOW(window));
}

void on_activate(GApplication*, gpointer data) {
  auto& shell = *static_cast<ShellContext*>(data);
  guarded("opening the window", [&] {
    // An application can be activated more than once; the check keeps a later activation from
    // opening a second window beside the first.
    if (!shell.window) open_main_window(shell);
  });
}

// The application whose loop a signal ends; null outside the loop, when a
// signal is only swallowed so that the shutdown under way can finish.
GApplication* running_app = nullptr;

gboolean on_end_signal(gpointer) {
  if (running_app) g_application_quit(running_app);
  return G_SOURCE_CONTINUE;
}

// A desktop logout, Ctrl+C in a terminal and kill end the program the way
// closing its window does: the loop returns, so the loaded file's database
// closes and removes its private spill folder. The watches stay for the rest
// of the process, so a second signal cannot cut that shutdown short.
void end_loop_on_signals() {
  static const bool installed = [] {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(signal, on_end_signal, nullptr);
    return true;
  }();
  (void)installed;
}

// Collects the parts of the program until run copies the handler and plugins into a ShellContext.
// The registry is only lent by pointer, so the builder has to live until run returns. Adding a
// plugin twice changes nothing, and a later invoke_handler replaces the earlier one.
class GtkAppBuilder final : public AppBuilder {
 public:
  AppBuilder& plugin(Plugin plugin) override {
    plugins_.insert(plugin);
    return *this;
  }
  AppBuilder& invoke_handler(InvokeHandler handler) override {
    handler_ = std::move(handler);
    return *this;
  }
  Expected<int, std::string> run(AppConfiguration config) override;

 protected:
  StateRegistry& registry() override { return registry_; }

 private:
  StateRegistry registry_;
  InvokeHandler handler_;
  std::set<Plugin> plugins_;
};

Expected<int, std::string> GtkAppBuilder::run(AppConfiguration config) {
  g_set_prgname(config.product_name.c_str());
  // Checked first: GTK would abort the process where it cannot start.
  if (!gtk_init_check(nullptr, nullptr)) return unexpected(std::string("failed to initialize GTK: no display"));

  ShellContext shell;
  shell.config = std::move(config);
  shell.registry = &registry_;
  shell.handler = handler_;
  shell.plugins = plugins_;
  shell.fs_scope = std::make_unique<FsScope>(shell.config.permissions);
  const char* automation = std::getenv("LUMVALE_AUTOMATION");
  shell.automation = automation && std::strcmp(automation, "1") == 0;

  // Non-unique: a second start is a process of its own, with no bus involved.
  shell.app = gtk_application_new(shell.config.identifier.c_str(), G_APPLICATION_NON_UNIQUE);
  g_signal_connect(shell.app, "activate", G_CALLBACK(on_activate), &shell);
  end_loop_on_signals();
  running_app = G_APPLICATION(shell.app);
  // The command line belongs to start-up: GLib is given none of it.
  const int status = g_application_run(G_APPLICATION(shell.app), 0, nullptr);
  running_app = nullptr;

  if (shell.window) gtk_widget_destroy(shell.window);
  g_object_unref(shell.app);
  if (shell.web_context) g_object_unref(shell.web_context);
  return status;
}

}  // namespace

std::unique_ptr<AppBuilder> make_app_builder() { return std::make_unique<GtkAppBuilder>(); }

}  // namespace lumvale::shell
