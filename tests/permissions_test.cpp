// What the page may call of the shell, and the scopes of the opener and the
// file system, judged on the program's real permission list.

#include <gtest/gtest.h>

#include "config/app_configuration.h"
#include "shell/permissions.h"
#include "support/case_names.h"
#include "support/fixtures.h"

namespace lumvale {
namespace {

using shell::CallOrigin;

// Built once and only read by the tests below; whatever a test adds at run time lives in its own
// FsScope, so the order of tests does not matter.
const AppConfiguration kConfig = build_configuration();
// The window named main showing our own page. The rows expected to be allowed all use this origin.
const CallOrigin kOwnPage{"main", true};

// One question to the permission list and its answer: may this command be called from this window
// and page?
struct Judgement {
  std::string command;
  CallOrigin from;
  bool allowed;
};

void PrintTo(const Judgement& j, std::ostream* os) {
  test::print_fields(os, "command", j.command, "window", j.from.window, "own_page", j.from.own_page, "allowed",
                     j.allowed);
}

// The command, and where the call came from unless that is our own page's main window.
std::string judgement_text(const Judgement& j) {
  // Several commands appear in the table more than once with different origins, so the command
  // alone would not tell their rows apart. The row for plugin:fs|stat from a foreign page reads
  // "plugin:fs|stat from another page", while an ordinary row is just its command.
  std::string text = j.command;
  if (j.from.window != "main") text += " from window " + std::string(j.from.window);
  if (!j.from.own_page) text += " from another page";
  return text;
}

class PermissionList : public ::testing::TestWithParam<Judgement> {};

TEST_P(PermissionList, Judges) {
  const Judgement& j = GetParam();
  // Command and origin are judged together: a granted command is still refused when either the
  // window or the page is wrong.
  EXPECT_EQ(shell::is_granted(kConfig.permissions, j.command, j.from), j.allowed);
}

// Each of the last three rows takes a command that is allowed further up and changes just one part
// of its origin, so a refusal there can only come from that part. The row with a trailing space
// shows that names are not trimmed before they are compared.
INSTANTIATE_TEST_SUITE_P(
    Table, PermissionList,
    ::testing::Values(
        // the three the page calls, and the other grants
        Judgement{"plugin:dialog|open", kOwnPage, true}, Judgement{"plugin:fs|stat", kOwnPage, true},
        Judgement{"plugin:window|maximize", kOwnPage, true}, Judgement{"plugin:window|set_size", kOwnPage, true},
        Judgement{"plugin:window|is_maximized", kOwnPage, true},
        Judgement{"plugin:window|internal_toggle_maximize", kOwnPage, true},
        Judgement{"plugin:opener|open_url", kOwnPage, true}, Judgement{"plugin:dialog|save", kOwnPage, true},
        Judgement{"plugin:fs|read_file", kOwnPage, true}, Judgement{"plugin:event|listen", kOwnPage, true},
        // window changes other than maximize and size
        Judgement{"plugin:window|set_title", kOwnPage, false}, Judgement{"plugin:window|close", kOwnPage, false},
        Judgement{"plugin:window|minimize", kOwnPage, false}, Judgement{"plugin:window|unmaximize", kOwnPage, false},
        Judgement{"plugin:window|set_fullscreen", kOwnPage, false},
        // file-system writes, the opener's local paths, web-view changes
        Judgement{"plugin:fs|write_file", kOwnPage, false}, Judgement{"plugin:fs|remove", kOwnPage, false},
        Judgement{"plugin:fs|rename", kOwnPage, false}, Judgement{"plugin:fs|copy_file", kOwnPage, false},
        Judgement{"plugin:fs|truncate", kOwnPage, false}, Judgement{"plugin:fs|mkdir", kOwnPage, false},
        Judgement{"plugin:opener|open_path", kOwnPage, false},
        Judgement{"plugin:webview|set_webview_zoom", kOwnPage, false},
        Judgement{"plugin:webview|create_webview_window", kOwnPage, false},
        Judgement{"plugin:shell|execute", kOwnPage, false},
        // names are exact
        Judgement{"plugin:Dialog|open", kOwnPage, false}, Judgement{"plugin:dialog|open ", kOwnPage, false},
        Judgement{"dialog|open", kOwnPage, false},
        // only the window main, only our own page
        Judgement{"plugin:dialog|open", CallOrigin{"other", true}, false},
        Judgement{"plugin:fs|stat", CallOrigin{"main", false}, false},
        Judgement{"plugin:window|maximize", CallOrigin{"main", false}, false}),
    [](const auto& info) { return test::row_name(judgement_text(info.param), info.index); });

struct UrlCase {
  std::string url;
  bool allowed;
};

void PrintTo(const UrlCase& c, std::ostream* os) { test::print_fields(os, "url", c.url, "allowed", c.allowed); }

class OpenerScope : public ::testing::TestWithParam<UrlCase> {};

TEST_P(OpenerScope, OnlyTheFourPatterns) {
  EXPECT_EQ(shell::opener_allows(kConfig.permissions, GetParam().url), GetParam().allowed);
}

INSTANTIATE_TEST_SUITE_P(Table, OpenerScope,
                         ::testing::Values(UrlCase{"mailto:someone@example.org", true}, UrlCase{"tel:+123", true},
                                           UrlCase{"http://example.org/a?b", true},
                                           UrlCase{"https://example.org/", true}, UrlCase{"file:///etc/passwd", false},
                                           UrlCase{"/etc/passwd", false}, UrlCase{"javascript:alert(1)", false},
                                           UrlCase{"ftp://example.org", false}, UrlCase{"https:/x", false},
                                           UrlCase{"lumvale://localhost/", false}, UrlCase{"", false},
                                           UrlCase{" https://example.org", false}),
                         test::NameBy<&UrlCase::url>{});

TEST(FsScope, GrowsOnlyByWhatIsPicked) {
  // The scope starts from the configured permissions and then changes through the allow calls, so
  // each test makes a fresh one.
  shell::FsScope scope(kConfig.permissions);
  const std::string a = "/data/a.parquet", b = "/data/b.parquet";
  EXPECT_FALSE(scope.allows(a));  // empty at start, the command-line file included

  scope.allow_file(a);
  EXPECT_TRUE(scope.allows(a));
  EXPECT_FALSE(scope.allows(b));
  // the same file under another text is refused, not resolved
  for (const char* other : {"/data/./a.parquet", "/data//a.parquet", "/x/../data/a.parquet", "data/a.parquet",
                            "/data/a.parquet/", "/data", ""}) {
    // Paths are compared as text. The first three name the picked file once dots and doubled
    // slashes are worked out, yet they are refused, so a caller has to ask with the very text that
    // was picked. Picking a file does not open its folder either, as the row "/data" shows.
    EXPECT_FALSE(scope.allows(other)) << other;
  }

  // A second pick adds to the scope and does not replace the first, hence the repeated check of a.
  scope.allow_file(b);
  EXPECT_TRUE(scope.allows(b));
  EXPECT_TRUE(scope.allows(a));
}

TEST(FsScope, APickedFolderCoversWhatLiesBelowIt) {
  shell::FsScope scope(kConfig.permissions);
  // Picked with a trailing slash, yet the folder is allowed without one below, so that slash is
  // not part of the comparison.
  scope.allow_folder("/data/sets/");
  EXPECT_TRUE(scope.allows("/data/sets"));
  EXPECT_TRUE(scope.allows("/data/sets/a.parquet"));
  EXPECT_TRUE(scope.allows("/data/sets/deep/b.pq"));
  // This path also begins with the text "/data/sets", but the match has to end at a separator, so
  // a sibling folder with a longer name stays outside.
  EXPECT_FALSE(scope.allows("/data/sets2/a.parquet"));
  // By its text alone this lies below the picked folder, but the ".." leads out of it to
  // /data/secret, so the prefix is not enough.
  EXPECT_FALSE(scope.allows("/data/sets/../secret"));
  // Access reaches downwards only; the parent of a picked folder stays closed.
  EXPECT_FALSE(scope.allows("/data"));
}

// A full URI as text, and whether it counts as the program's own page.
struct OriginCase {
  std::string uri;
  bool own;
};

void PrintTo(const OriginCase& c, std::ostream* os) { test::print_fields(os, "uri", c.uri, "own", c.own); }

class OwnOrigin : public ::testing::TestWithParam<OriginCase> {};

TEST_P(OwnOrigin, OnlyOurSchemeAndHost) { EXPECT_EQ(shell::is_own_uri(GetParam().uri), GetParam().own); }

// Path, query and fragment may be anything or be left out, but what stands between the slashes and
// the path must be exactly "localhost". A port or a longer host name that starts with it is
// refused. Text before an @ is user information and not the host, so "localhost" there proves
// nothing, and user information ahead of the right host is refused too. The right host under https
// fails by its scheme, and about: and data: documents have no host to match.
INSTANTIATE_TEST_SUITE_P(Table, OwnOrigin,
                         ::testing::Values(OriginCase{"lumvale://localhost/", true},
                                           OriginCase{"lumvale://localhost/index.html?x#y", true},
                                           OriginCase{"lumvale://localhost", true},
                                           OriginCase{"lumvale://localhost:8080/", false},
                                           OriginCase{"lumvale://localhost.evil.org/", false},
                                           OriginCase{"lumvale://localhost@evil.org/", false},
                                           OriginCase{"lumvale://user@localhost/", false},
                                           OriginCase{"lumvale://other/", false},
                                           OriginCase{"https://localhost/", false},
                                           OriginCase{"about:srcdoc", false}, OriginCase{"about:blank", false},
                                           OriginCase{"data:text/html,x", false}, OriginCase{"", false}),
                         test::NameBy<&OriginCase::uri>{});

}  // namespace
}  // namespace lumvale
