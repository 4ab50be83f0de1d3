#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/json.hpp"
#include "support/result.hpp"

namespace tolvane::printers {

struct PrinterInfo {
  std::string name;
  bool is_default = false;
  std::optional<std::string> status;
  std::optional<std::string> paper_size;
};

struct PrinterInventory {
  std::string platform;
  std::vector<PrinterInfo> printers;
  std::vector<std::string> notes;
};

// How the inventory names the operating system it runs on.
struct PrinterPlatform {
  std::string name;           // "macOS", "Linux"
  std::string computer_noun;  // "Mac", "computer"
};

PrinterPlatform current_printer_platform();

// Runs a tool and answers its trimmed standard output, or the error text of a failed run.
Result<std::string> run_command(const std::string& program, const std::vector<std::string>& arguments);

// Lists the printers the system knows with `lpstat` and `lpoptions`, blocking while they run.
Result<PrinterInventory> list_printers(const PrinterPlatform& platform);

// Parsing steps, exposed for tests of their edge cases.
std::vector<PrinterInfo> parse_printer_listing(std::string_view lpstat_p_output);
std::optional<std::string> parse_default_printer(std::string_view lpstat_d_output);
std::optional<std::string> parse_paper_size(std::string_view lpoptions_output);

// Keys in declared order: platform, printers, notes; name, isDefault, status, paperSize.
support::OrderedJson inventory_to_json(const PrinterInventory& inventory);

}  // namespace tolvane::printers
