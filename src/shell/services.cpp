// The shell's own services that the page may call: the file dialog, a file's
// metadata, maximizing the window and handing a link to the system.

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/arg_reader.h"
#include "common/json_writer.h"
#include "shell/shell_context.h"

namespace lumvale::shell {

namespace {

using Json = nlohmann::ordered_json;

struct Filter {
  std::string name;
  // Written without the leading dot: dialog_open puts "*." in front, so "csv" becomes the pattern
  // "*.csv".
  std::vector<std::string> extensions;
};

struct DialogArgs {
  bool multiple = false;
  bool directory = false;
  std::vector<Filter> filters;
  std::optional<std::string> title;
};

// Absent flags count as false and an absent filter list leaves the dialog without filters.
args::Read<DialogArgs> read_dialog_args(const Json& json) {
  const args::Reader reader(json);
  DialogArgs out;
  LUMVALE_TRY(const std::optional<bool> multiple, reader.optional_flag("multiple"));
  LUMVALE_TRY(const std::optional<bool> directory, reader.optional_flag("directory"));
  out.multiple = multiple.value_or(false);
  out.directory = directory.value_or(false);
  LUMVALE_TRY(const Json* filters, reader.optional_list("filters"));
  if (filters) {
    for (const Json& f : *filters) {
      const args::Reader filter(f);
      LUMVALE_TRY(std::string name, filter.text("name"));
      LUMVALE_TRY(std::vector<std::string> extensions, filter.texts("extensions"));
      out.filters.push_back({std::move(name), std::move(extensions)});
    }
  }
  // A title of another type is no reason to refuse the dialog: it keeps the
  // default title instead.
  if (auto title = reader.optional_text("title")) out.title = std::move(*title);
  return out;
}

// What the response handler needs after dialog_open has returned. It is allocated there and freed
// by on_dialog_response. The shell is a plain pointer and must outlive the dialog, while the reply
// is shared so that it stays alive until the user answers.
struct DialogCall {
  ShellContext* shell;
  std::shared_ptr<Reply> reply;
  bool multiple;
  bool directory;
};

// Returns an empty string, and widens nothing, for a file that has no local path. Both callers
// treat that as no pick.
std::string picked_path(ShellContext& shell, GFile* file, bool directory) {
  g_autofree gchar* path = g_file_get_path(file);
  std::string out = path ? path : "";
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
  // Takes ownership back from the signal's raw pointer, so the call is freed on each way out. This
  // relies on the dialog giving one response only.
  std::unique_ptr<DialogCall> call(static_cast<DialogCall*>(data));
  guarded("file dialog", [&] {
    if (response != GTK_RESPONSE_ACCEPT) {
      // Cancelling or closing the dialog is an ordinary outcome, so the page gets null and not a
      // rejection.
      call->reply->resolve("null");
      return;
    }
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    std::string out;
    if (call->multiple) {
      // The list and the file references in it belong to this function, and the auto type releases
      // both.
      g_autoslist(GFile) files = gtk_file_chooser_get_files(chooser);
      out = "[";
      for (GSList* it = files; it; it = it->next) {
        const std::string path = picked_path(*call->shell, G_FILE(it->data), call->directory);
        if (path.empty()) continue;
        // Tests what has been written, not the position in the list, so a skipped first entry
        // leaves no leading comma. With a pathless entry followed by /a and /b the result is
        // ["/a","/b"].
        if (out.size() > 1) out += ',';
        json::write_string(out, path);
      }
      out += ']';
    } else {
      g_autoptr(GFile) file = gtk_file_chooser_get_file(chooser);
      const std::string path = file ? picked_path(*call->shell, file, call->directory) : "";
      if (path.empty()) {
        out = "null";
      } else {
        json::write_string(out, path);
      }
    }
    call->reply->resolve(std::move(out));
  });
  // Drops the reference dialog_open got when it created the dialog. It stands outside the lambda,
  // so the early return on cancel reaches it too.
  g_object_unref(dialog);
}

}  // namespace

// Shows the dialog and returns at once; the reply is settled later, in on_dialog_response. Only
// bad arguments are answered here.
void dialog_open(ShellContext& shell, const Json& json, std::shared_ptr<Reply> reply) {
  auto read = read_dialog_args(json);
  if (!read) {
    reply->reject_text("invalid arguments for the file dialog");
    return;
  }
  // These names refer into `read`, which therefore has to stay alive to the end of the function.
  auto& [multiple, directory, filters, chosen_title] = read.value();
  const std::string title = chosen_title.value_or(directory ? "Open Folder" : "Open File");

  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      title.c_str(), shell.window ? GTK_WINDOW(shell.window) : nullptr,
      directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, multiple);
  // The scope and the page both work with file-system paths, so places without one are kept out of
  // the choice.
  gtk_file_chooser_set_local_only(chooser, TRUE);
  for (const Filter& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const std::string& ext : f.extensions) gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  // Answered from the response signal: the dialog never runs a loop of its own.
  auto* call = new DialogCall{&shell, std::move(reply), multiple, directory};
  // Connected before the dialog is shown, so no response can be missed. From here on the handler
  // owns `call`.
  g_signal_connect(dialog, "response", G_CALLBACK(on_dialog_response), call);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

// Answers with the metadata as a JSON object. The scope is asked before the disk is touched, so a
// path that was not picked gets the same refusal whether or not it exists.
void fs_stat(ShellContext& shell, const Json& json, Reply& reply) {
  auto read = args::Reader(json).text("path");
  if (!read) {
    reply.reject_text("invalid arguments: the path must be a string");
    return;
  }
  const std::string& path = read.value();
  if (!shell.fs_scope->allows(path)) {
    reply.reject_text("forbidden path: " + path + " was not picked in the file dialog");
    return;
  }
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) {
    // Saved first, because building the message may itself change errno.
    const int err = errno;
    reply.reject_text("failed to read the metadata of " + path + ": " + std::strerror(err) + " (os error " +
                      std::to_string(err) + ")");
    return;
  }
  struct stat link{};
  // stat follows a link, so type, size and time describe its target, and only lstat can tell that
  // the path itself is a link. If lstat fails, the answer is still given, with false here.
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
  // Milliseconds since the epoch, the unit of a JavaScript Date: 12 s and 345678901 ns give 12345.
  // The seconds are widened before the multiplication so that it is done in 64 bits.
  json::write_u64(out, static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000u +
                           static_cast<std::uint64_t>(st.st_mtim.tv_nsec) / 1000000u);
  out += '}';
  reply.resolve(std::move(out));
}

void window_maximize(ShellContext& shell, Reply& reply) {
  // The pointer is null before the window is built and again once it is destroyed.
  if (!shell.window) {
    reply.reject_text("the window is not open");
    return;
  }
  gtk_window_maximize(GTK_WINDOW(shell.window));
  reply.resolve("null");
}

void opener_open_url(ShellContext& shell, const Json& json, Reply& reply) {
  auto read = args::Reader(json).text("url");
  if (!read) {
    reply.reject_text("invalid arguments: the url must be a string");
    return;
  }
  const std::string& url = read.value();
  // The pattern check must come before the launch, since the URL is the page's own text and is
  // passed on unchanged.
  if (!opener_allows(shell.config.permissions, url)) {
    reply.reject_text("not allowed to open " + url + ": it matches none of the allowed link patterns");
    return;
  }
  // GIO finds the system's handler and starts it directly; no shell is involved.
  g_autoptr(GError) error = nullptr;
  // Success means that the launch was accepted, not that the other program has shown the link. The
  // window is passed as parent when there is one.
  if (!gtk_show_uri_on_window(shell.window ? GTK_WINDOW(shell.window) : nullptr, url.c_str(), GDK_CURRENT_TIME,
                              &error)) {
    reply.reject_text("failed to open " + url + ": " + (error ? error->message : "no handler"));
    return;
  }
  reply.resolve("null");
}

}  // namespace lumvale::shell
