// Parses and orders semantic versions.
#include "support/semantic_version.hpp"

#include <algorithm>
#include <charconv>

namespace tolvane::support {

namespace {

// Turns version text into numbers and identifiers, and orders two parsed versions. Parsing cuts
// the text from the right: build metadata first, then the pre-release, leaving three dot-separated
// numbers. Comparison relies on the checks made there, above all on numeric identifiers having no
// leading zeros. The split views borrow from the input, while the stored identifiers are copies.
bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool valid_identifier(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

// Empty parts are kept, so "1..2" gives three parts and empty text gives one; the callers' checks
// then refuse the empty ones.
std::vector<std::string_view> split_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t dot = text.find('.'); dot != std::string_view::npos; dot = text.find('.', start)) {
    parts.push_back(text.substr(start, dot - start));
    start = dot + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

std::strong_ordering compare_identifiers(std::string_view a, std::string_view b) {
  const bool a_number = all_digits(a);
  const bool b_number = all_digits(b);
  if (a_number && b_number) {
    // "9" comes before "10" because it is shorter; comparing the digits as text also avoids
    // overflow at any length.
    if (a.size() != b.size()) return a.size() <=> b.size();  // no leading zeros, so length orders
    return a.compare(b) <=> 0;
  }
  if (a_number != b_number) return a_number ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

}  // namespace

Result<SemanticVersion> parse_semantic_version(std::string_view text) {
  const auto invalid = [&] { return fail("\"" + std::string(text) + "\" is not a semantic version"); };
  std::string_view rest = text;
  // Build metadata is cut first because it may itself hold hyphens: in "1.0.0+a-b" the hyphen
  // starts no pre-release.
  if (const size_t plus = rest.find('+'); plus != std::string_view::npos) {
    for (auto part : split_dots(rest.substr(plus + 1)))
      if (!valid_identifier(part)) return invalid();
    rest = rest.substr(0, plus);
  }
  SemanticVersion version;
  if (const size_t dash = rest.find('-'); dash != std::string_view::npos) {
    for (auto part : split_dots(rest.substr(dash + 1))) {
      // "01" is refused, while "0" and "0a" pass.
      if (!valid_identifier(part) || (all_digits(part) && part.size() > 1 && part[0] == '0')) return invalid();
      version.prerelease.emplace_back(part);
    }
    rest = rest.substr(0, dash);
  }
  const auto numbers = split_dots(rest);
  if (numbers.size() != 3) return invalid();
  int* fields[] = {&version.major, &version.minor, &version.patch};
  for (size_t i = 0; i < 3; ++i) {
    const auto part = numbers[i];
    if (!all_digits(part) || (part.size() > 1 && part[0] == '0')) return invalid();
    auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), *fields[i]);
    // A number too large for int fails here, such as 2147483648 where int has 32 bits.
    if (error != std::errc() || end != part.data() + part.size()) return invalid();
  }
  return version;
}

std::strong_ordering compare_versions(const SemanticVersion& a, const SemanticVersion& b) {
  if (auto order = a.major <=> b.major; order != 0) return order;
  if (auto order = a.minor <=> b.minor; order != 0) return order;
  if (auto order = a.patch <=> b.patch; order != 0) return order;
  if (a.prerelease.empty() != b.prerelease.empty())
    return a.prerelease.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  const size_t shared = std::min(a.prerelease.size(), b.prerelease.size());
  for (size_t i = 0; i < shared; ++i)
    if (auto order = compare_identifiers(a.prerelease[i], b.prerelease[i]); order != 0) return order;
  // With the shared identifiers equal, the longer list ranks higher: 1.0.0-alpha comes before
  // 1.0.0-alpha.1.
  return a.prerelease.size() <=> b.prerelease.size();
}

}  // namespace tolvane::support
