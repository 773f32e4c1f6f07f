// The shell's own services that the page may call: the file dialog, a file's
// metadata, maximizing the window and handing a link to the system.

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "models/json_writer.h"
#include "shell/shell_context.h"

namespace lumvale::shell {

namespace {

using Json = nlohmann::ordered_json;

// A missing key, a JSON null and arguments that are not an object all yield the fallback and count
// as success. A value of another type fails and leaves `out` untouched: {"multiple": null} gives
// false, while {"multiple": 1} is refused.
bool optional_bool(const Json& args, const char* key, bool fallback, bool& out) {
  if (!args.is_object() || !args.contains(key) || args[key].is_null()) {
    out = fallback;
    return true;
  }
  if (!args[key].is_boolean()) return false;
  out = args[key].get<bool>();
  return true;
}

struct Filter {
  std::string name;
  std::vector<std::string> extensions;
};

// Absent or null filters mean no filter at all. A single malformed entry fails the whole list, and
// `out` may then already hold the entries before it, so the caller has to drop it on false.
bool read_filters(const Json& args, std::vector<Filter>& out) {
  if (!args.is_object() || !args.contains("filters") || args["filters"].is_null()) return true;
  const Json& list = args["filters"];
  if (!list.is_array()) return false;
  for (const Json& f : list) {
    if (!f.is_object() || !f.contains("name") || !f["name"].is_string() || !f.contains("extensions") ||
        !f["extensions"].is_array()) {
      return false;
    }
    Filter filter{f["name"].get<std::string>(), {}};
    for (const Json& ext : f["extensions"]) {
      if (!ext.is_string()) return false;
      filter.extensions.push_back(ext.get<std::string>());
    }
    out.push_back(std::move(filter));
  }
  return true;
}

// What the response handler needs after `dialog_open` has returned. Allocated there, freed by
// `on_dialog_response`; holding the shared reply keeps the page's call pending while the dialog is
// on screen.
struct DialogCall {
  ShellContext* shell;
  std::shared_ptr<Reply> reply;
  bool multiple;
  bool directory;
};

// Turns one pick into a local path and records it in the scope that `fs_stat` asks later. A pick
// without a local path gives an empty string and widens nothing.
std::string picked_path(ShellContext& shell, GFile* file, bool directory) {
  gchar* path = g_file_get_path(file);
  std::string out = path ? path : "";
  g_free(path);
  if (out.empty()) return out;
  // The pick widens the scope before the page hears of it.
  if (directory) {
    shell.fs_scope->allow_folder(out);
  } else {
    shell.fs_scope->allow_file(out);
  }
  return out;
}

void on_dialog_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Ownership is taken back before the guarded body, so the call is freed even when the body
  // throws. Dropping an unanswered reply with it rejects the page's call instead of leaving it
  // waiting.
  std::unique_ptr<DialogCall> call(static_cast<DialogCall*>(data));
  guarded("file dialog", [&] {
    // Cancelling or closing the dialog is not an error: the page gets null, even when it asked for
    // several files.
    if (response != GTK_RESPONSE_ACCEPT) {
      call->reply->resolve("null");
      return;
    }
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    std::string out;
    if (call->multiple) {
      GSList* files = gtk_file_chooser_get_files(chooser);
      // The array is written by hand, and a size above 1 means an entry already follows the
      // bracket, so a comma is due. Picks without a local path are skipped before the comma, and
      // if none remain the page gets [].
      out = "[";
      for (GSList* it = files; it; it = it->next) {
        const std::string path = picked_path(*call->shell, G_FILE(it->data), call->directory);
        if (path.empty()) continue;
        if (out.size() > 1) out += ',';
        json::write_string(out, path);
      }
      out += ']';
      // GTK hands over both the list and a reference to each file in it, so both are released
      // here.
      g_slist_free_full(files, g_object_unref);
    } else {
      GFile* file = gtk_file_chooser_get_file(chooser);
      const std::string path = file ? picked_path(*call->shell, file, call->directory) : "";
      if (file) g_object_unref(file);
      if (path.empty()) {
        out = "null";
      } else {
        json::write_string(out, path);
      }
    }
    call->reply->resolve(std::move(out));
  });
  // Drops the reference that `dialog_open` got on creation. It stands outside the guarded body so
  // that a failure there does not leak the dialog.
  g_object_unref(dialog);
}

}  // namespace

void dialog_open(ShellContext& shell, const Json& args, std::shared_ptr<Reply> reply) {
  bool multiple = false, directory = false;
  std::vector<Filter> filters;
  // Arguments are checked before any GTK object exists, so a refused call has nothing to release.
  if (!optional_bool(args, "multiple", false, multiple) || !optional_bool(args, "directory", false, directory) ||
      !read_filters(args, filters)) {
    reply->reject_text("invalid arguments for the file dialog");
    return;
  }
  std::string title = directory ? "Open Folder" : "Open File";
  // Unlike the flags, a title of the wrong type is ignored and the default stays.
  if (args.is_object() && args.contains("title") && args["title"].is_string()) title = args["title"];

  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      title.c_str(), shell.window ? GTK_WINDOW(shell.window) : nullptr,
      directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, multiple);
  // Keeps remote locations out, since a pick is passed on as a path and later read with `stat`.
  gtk_file_chooser_set_local_only(chooser, TRUE);
  for (const Filter& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    // Extensions are expected without their dot: "pq" becomes the pattern "*.pq".
    for (const std::string& ext : f.extensions) gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  // Answered from the response signal: the dialog never runs a loop of its own.
  auto* call = new DialogCall{&shell, std::move(reply), multiple, directory};
  // From here on the handler owns `call` and deletes it on the response, so it must not be used or
  // freed in this function.
  g_signal_connect(dialog, "response", G_CALLBACK(on_dialog_response), call);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

// The scope is asked before the disk is touched, so a path that was not picked gets the same
// answer whether or not it exists.
void fs_stat(ShellContext& shell, const Json& args, Reply& reply) {
  if (!args.is_object() || !args.contains("path") || !args["path"].is_string()) {
    reply.reject_text("invalid arguments: the path must be a string");
    return;
  }
  const std::string& path = args["path"].get_ref<const std::string&>();
  if (!shell.fs_scope->allows(path)) {
    reply.reject_text("forbidden path: " + path + " was not picked in the file dialog");
    return;
  }
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) {
    // Saved at once, because building the message makes further calls that may change errno.
    const int err = errno;
    reply.reject_text("failed to read the metadata of " + path + ": " + std::strerror(err) + " (os error " +
                      std::to_string(err) + ")");
    return;
  }
  struct stat link{};
  // `stat` follows links, so the type, size and time describe the target; only `lstat` sees the
  // link itself. A link to a regular file therefore reports both isFile and isSymlink as true, and
  // a failing `lstat` counts as no link.
  const bool is_link = ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
  std::string out = "{";
  json::write_key(out, "isFile");
  json::write_bool(out, S_ISREG(st.st_mode));
  out += ',';
  json::write_key(out, "isDirectory");
  json::write_bool(out, S_ISDIR(st.st_mode));
  out += ',';
  json::write_key(out, "isSymlink");
  json::write_bool(out, is_link);
  out += ',';
  json::write_key(out, "size");
  json::write_u64(out, static_cast<std::uint64_t>(st.st_size));
  out += ',';
  json::write_key(out, "mtime");
  // Milliseconds since the epoch, the fraction cut rather than rounded: 1700000000 s and 250000000
  // ns give 1700000000250.
  json::write_u64(out, static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000u +
                           static_cast<std::uint64_t>(st.st_mtim.tv_nsec) / 1000000u);
  out += '}';
  reply.resolve(std::move(out));
}

// Maximizing is a request to the window manager; the reply resolves without waiting for the new
// size.
void window_maximize(ShellContext& shell, Reply& reply) {
  if (!shell.window) {
    reply.reject_text("the window is not open");
    return;
  }
  gtk_window_maximize(GTK_WINDOW(shell.window));
  reply.resolve("null");
}

void opener_open_url(ShellContext& shell, const Json& args, Reply& reply) {
  if (!args.is_object() || !args.contains("url") || !args["url"].is_string()) {
    reply.reject_text("invalid arguments: the url must be a string");
    return;
  }
  const std::string& url = args["url"].get_ref<const std::string&>();
  // The pattern check comes before the hand-over to the system, so a refused link starts nothing.
  if (!opener_allows(shell.config.permissions, url)) {
    reply.reject_text("not allowed to open " + url + ": it matches none of the allowed link patterns");
    return;
  }
  // GIO finds the system's handler and starts it directly; no shell is involved.
  GError* error = nullptr;
  if (!gtk_show_uri_on_window(shell.window ? GTK_WINDOW(shell.window) : nullptr, url.c_str(), GDK_CURRENT_TIME,
                              &error)) {
    // The message is copied into `text` before the error that owns it is freed.
    std::string text = "failed to open " + url + ": " + (error ? error->message : "no handler");
    g_clear_error(&error);
    reply.reject_text(text);
    return;
  }
  reply.resolve("null");
}

}  // namespace lumvale::shell
