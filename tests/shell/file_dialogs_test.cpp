/*
 * Checks the text handling behind the file dialogs without opening one. An input's accept list
 * goes through accepted_file_types and make_file_filter, and listed() then asks the finished GTK
 * filter about sample names and types. Separately, the file name a page suggests for a download is
 * reduced to its last part.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "shell/download_report.hpp"
#include "shell/file_dialogs.hpp"

using namespace tolvane;

namespace {

// Whether GTK's chooser would list a file of this name and type under the filter.
bool listed(GtkFileFilter* filter, const std::string& name, const std::string& mime_type) {
  GtkFileFilterInfo info{};
  info.contains = static_cast<GtkFileFilterFlags>(GTK_FILE_FILTER_DISPLAY_NAME | GTK_FILE_FILTER_FILENAME |
                                                  GTK_FILE_FILTER_MIME_TYPE);
  const std::string path = "/home/office/" + name;
  info.filename = path.c_str();
  info.display_name = name.c_str();
  info.mime_type = mime_type.c_str();
  return gtk_file_filter_filter(filter, &info);
}

}  // namespace

TEST(FileChooserFilter, ListsExactlyTheAcceptedExtensionsAndTypesInAnyLetterCase) {
  const auto spreadsheets = shell::accepted_file_types(".csv,.tsv,.xlsx,.xls,.xlsm,.ods");
  ASSERT_TRUE(spreadsheets.has_value());
  EXPECT_EQ(spreadsheets->name, ".csv, .tsv, .xlsx, .xls, .xlsm, .ods");
  // A new GtkFileFilter has a floating reference. Sinking it makes the test the owner, so that the
  // unref below releases it.
  GtkFileFilter* filter = GTK_FILE_FILTER(g_object_ref_sink(shell::make_file_filter(*spreadsheets)));
  for (const char* name : {"rent.csv", "RENT.CSV", "March.Tsv", "a.xlsx", "b.XLS", "c.xlsm", "d.ods", "e.f.csv"}) {
    EXPECT_TRUE(listed(filter, name, "application/octet-stream")) << name;
  }
  for (const char* name : {"rent.txt", "rent.csv.exe", "xlsx", "rent.xlsb", "rent.odt", "rentcsv"}) {
    // The type is text/csv on purpose: this list holds extensions only, so a matching type must
    // not let `rent.txt` in.
    EXPECT_FALSE(listed(filter, name, "text/csv")) << name;
  }
  g_object_unref(filter);

  // Blanks are trimmed and types lowercased. A file passes by type or by extension: `logo` has
  // only the type, `logo.WEBP` only the extension.
  const auto images = shell::accepted_file_types(" image/png , IMAGE/JPEG,.webp");
  ASSERT_TRUE(images.has_value());
  EXPECT_EQ(images->mime_types, (std::vector<std::string>{"image/png", "image/jpeg"}));
  filter = GTK_FILE_FILTER(g_object_ref_sink(shell::make_file_filter(*images)));
  EXPECT_TRUE(listed(filter, "logo", "image/png"));
  EXPECT_TRUE(listed(filter, "logo.WEBP", "application/octet-stream"));
  EXPECT_FALSE(listed(filter, "logo.gif", "image/gif"));
  g_object_unref(filter);
}

TEST(FileChooserFilter, AnAcceptListWithNothingUsableLeavesEveryFileChoosable) {
  // An entry is dropped when it is malformed: `csv` lacks the dot, `.c*v` holds a wildcard and
  // `a/b/c` has a slash too many.
  for (const char* accept : {"", " , ", "csv", ".", ".c*v", "image/", "/png", "a/b/c"}) {
    EXPECT_FALSE(shell::accepted_file_types(accept).has_value()) << accept;
  }
}

TEST(DownloadFileName, KeepsOnlyTheNameThePageSuggested) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"cheque-import-sample-template.csv", "cheque-import-sample-template.csv"},
      {"../../.bashrc", ".bashrc"},
      {"/etc/passwd", "passwd"},
      {"reports\\march.csv", "march.csv"},
      {"  spaced name.csv ", "spaced name.csv"},
      {"", "download"},
      {"..", "download"},
      {"folder/", "download"},
  };
  // Either kind of slash ends a folder part. When no name is left, as with `folder/` or `..`, the
  // result is `download`.
  for (const auto& [suggested, expected] : cases) EXPECT_EQ(shell::download_file_name(suggested), expected) << suggested;
}
