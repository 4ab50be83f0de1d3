// The printer list, read from lpstat and lpoptions.
#include "printers/printers.hpp"

#include "support/run_tool.hpp"
#include "support/text.hpp"

namespace tolvane::printers {

namespace {

constexpr std::string_view listed_note =
    "Printing uses the system print dialog. This panel lists printers visible to the OS and each printer's "
    "configured paper size.";

// The printing tools answer in English whatever the user's locale.
const support::EnvironmentOverrides plain_locale{{"LC_ALL", "C"}};

// An absent exit code is taken to mean that the tool was ended by a signal.
std::string exit_status_text(const support::ToolOutput& output) {
  if (output.exit_code) return "exit status: " + std::to_string(*output.exit_code);
  return "terminated by a signal";
}

// The lossy conversion replaces malformed bytes, so text that comes through it unchanged was valid
// already.
bool is_valid_utf8(std::string_view text) { return support::lossy_utf8(text) == text; }

}  // namespace

// The choice is made at compile time; every build that is not for an Apple system reports Linux.
PrinterPlatform current_printer_platform() {
#ifdef __APPLE__
  return {"macOS", "Mac"};
#else
  return {"Linux", "computer"};
#endif
}

// Fails when the tool cannot be run, when it ends unsuccessfully, or when its output is not valid
// UTF-8. For an unsuccessful run the detail comes from standard error, or from standard output if
// that is blank. An lpstat that exits with 1 gives "lpstat exited with status exit status: 1:
// lpstat: No destinations added.", and list_printers searches this text.
Result<std::string> run_command(const std::string& program, const std::vector<std::string>& arguments) {
  auto output = support::run_tool_raw(program, arguments, plain_locale);
  if (!output) return fail("Failed to run " + program + ": " + output.error());
  if (!output->success()) {
    std::string detail(support::trim_unicode_whitespace(support::lossy_utf8(output->stderr_text)));
    if (detail.empty()) detail = support::trim_unicode_whitespace(support::lossy_utf8(output->stdout_text));
    std::string message = program + " exited with status " + exit_status_text(*output);
    if (!detail.empty()) message += ": " + detail;
    return fail(message);
  }
  // Error details are decoded leniently, but real output is checked strictly, so a printer name is
  // not silently altered by replacement characters.
  if (!is_valid_utf8(output->stdout_text)) {
    return fail("Failed to decode " + program + " output: invalid utf-8 sequence");
  }
  return std::string(support::trim_unicode_whitespace(output->stdout_text));
}

// Turns "printer Office is idle." into the name "Office" and the status "is idle.". Other lines
// are skipped, and printers keep the order of the listing.
std::vector<PrinterInfo> parse_printer_listing(std::string_view output) {
  std::vector<PrinterInfo> printers;
  while (!output.empty()) {
    const size_t end = output.find('\n');
    // Without a further newline, end is npos: substr then takes the whole rest, and the next line
    // empties the output so that the loop ends.
    std::string_view line = output.substr(0, end);
    output = end == std::string_view::npos ? std::string_view{} : output.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = support::trim_unicode_whitespace(line);
    if (!line.starts_with("printer ")) continue;
    // 8 is the length of "printer " with its space. Since the line is already trimmed, a bare
    // "printer" lacks that space and was skipped above.
    const std::string_view rest = line.substr(8);
    const size_t space = rest.find(' ');
    PrinterInfo printer;
    printer.name = std::string(rest.substr(0, space));
    // A line with a name alone leaves the status unset, which becomes null in the JSON.
    if (space != std::string_view::npos) {
      printer.status = std::string(support::trim_unicode_whitespace(rest.substr(space + 1)));
    }
    printers.push_back(std::move(printer));
  }
  return printers;
}

// "system default destination: Office" gives "Office". Text without a colon, or with nothing but
// whitespace after it, means there is no default.
std::optional<std::string> parse_default_printer(std::string_view output) {
  const size_t colon = output.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view name = support::trim_unicode_whitespace(output.substr(colon + 1));
  if (name.empty()) return std::nullopt;
  return std::string(name);
}

// The first matching word in the output wins, whichever prefix it has: "copies=1 media=Letter
// PageSize=A4" gives "Letter". A prefix with nothing after it gives an empty string, not an absent
// value.
std::optional<std::string> parse_paper_size(std::string_view output) {
  static constexpr std::string_view separators = " \t\n\r\v\f";
  size_t position = 0;
  while ((position = output.find_first_not_of(separators, position)) != std::string_view::npos) {
    const size_t end = output.find_first_of(separators, position);
    // For the last word end is npos, and substr cuts the oversized length down to what is left.
    // Setting position to npos then makes the next search fail and ends the loop.
    const std::string_view piece = output.substr(position, end - position);
    for (std::string_view prefix : {"PageSize=", "media="}) {
      if (piece.starts_with(prefix)) return std::string(piece.substr(prefix.size()));
    }
    position = end;
  }
  return std::nullopt;
}

// Runs the tools one after another: two lpstat calls plus one lpoptions call per printer, so three
// printers take five runs. Only a failure of the first call can fail the whole listing.
Result<PrinterInventory> list_printers(const PrinterPlatform& platform) {
  auto listing = run_command("lpstat", {"-p"});
  if (!listing) {
    // lpstat reports an empty system as a failure, which is turned into an empty list with a note.
    // The match depends on the English message, hence on the plain locale set by run_command.
    if (listing.error().find("lpstat: No destinations added.") != std::string::npos) {
      return PrinterInventory{platform.name, {}, {"No printers are currently configured on this " + platform.computer_noun + "."}};
    }
    return fail(listing.error());
  }
  // Failing to learn the default is tolerated; the printers are then listed with none marked.
  auto default_output = run_command("lpstat", {"-d"});
  const std::optional<std::string> default_printer =
      default_output ? parse_default_printer(*default_output) : std::nullopt;

  PrinterInventory inventory{platform.name, parse_printer_listing(*listing), {std::string(listed_note)}};
  for (auto& printer : inventory.printers) {
    // If lpoptions fails for one printer, that printer stays in the list without a paper size.
    if (auto options = run_command("lpoptions", {"-p", printer.name})) printer.paper_size = parse_paper_size(*options);
    // An empty optional compares unequal to every name, so no separate check for a missing default
    // is needed.
    printer.is_default = default_printer == printer.name;
  }
  return inventory;
}

support::OrderedJson inventory_to_json(const PrinterInventory& inventory) {
  // Starting from an explicit array makes an empty list appear as [] and not as null.
  support::OrderedJson printers = support::OrderedJson::array();
  for (const auto& printer : inventory.printers) {
    support::OrderedJson entry;
    entry["name"] = printer.name;
    entry["isDefault"] = printer.is_default;
    // An absent value is written as null, so the key is present for every printer.
    entry["status"] = printer.status ? support::OrderedJson(*printer.status) : support::OrderedJson();
    entry["paperSize"] = printer.paper_size ? support::OrderedJson(*printer.paper_size) : support::OrderedJson();
    printers.push_back(std::move(entry));
  }
  support::OrderedJson result;
  result["platform"] = inventory.platform;
  result["printers"] = std::move(printers);
  result["notes"] = inventory.notes;
  return result;
}

}  // namespace tolvane::printers
