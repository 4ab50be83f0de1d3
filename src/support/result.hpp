#pragma once

#include <expected>
#include <string>

namespace tolvane {

// Every operation answers a value or an English error text carried upward unchanged.
template <class T>
using Result = std::expected<T, std::string>;
using Status = std::expected<void, std::string>;

inline std::unexpected<std::string> fail(std::string message) { return std::unexpected(std::move(message)); }

}  // namespace tolvane
