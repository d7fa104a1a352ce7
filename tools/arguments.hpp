#pragma once
// A subcommand's arguments: numbers, colours and points, and the options among the positional
// arguments. Bad ones fail with a UsageError (tools/status.hpp) naming the argument.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "recognition/core/types.hpp"

namespace tamblin::cli {

// A decimal or 0x-hex number, optionally negative. Hex up to 0xFFFFFFFF stands for that 32-bit
// pattern (0xFF000000 is the transparent colour); decimal must fit a signed 32-bit integer. what
// names the argument in the error message.
std::int32_t parseNumber(std::string_view text, std::string_view what);
// A colour: any 32-bit value, written in decimal (signed, -2147483648 to -1, or unsigned, up to
// 4294967295: 4278190080 is 0xFF000000) or in 0x-hex.
std::int32_t parseColour(std::string_view text, std::string_view what);
// "X,Y" as two numbers.
ImagePoint parsePoint(std::string_view text, std::string_view what);

// Positional arguments and --name options, in any order. Options listed in valueOptions take the
// next argument as their value ("--name VALUE" or "--name=VALUE"); those in flags stand alone.
// Any other argument beginning with "--" is an error; "-1" is positional, and "--" ends the
// options.
class Arguments {
 public:
  Arguments(std::span<char*> args, std::initializer_list<std::string_view> valueOptions,
            std::initializer_list<std::string_view> flags = {});

  // Fails with "usage: recognise <usage>" unless there are min to max positional arguments.
  void expectPositional(std::size_t min, std::size_t max, std::string_view usage) const;
  const std::vector<std::string_view>& positional() const { return positional_; }
  std::string_view at(std::size_t index) const { return positional_.at(index); }
  std::size_t count() const { return positional_.size(); }

  bool flag(std::string_view name) const;
  std::optional<std::string_view> value(std::string_view name) const;
  std::int32_t number(std::string_view name, std::int32_t fallback) const;
  ImagePoint point(std::string_view name, ImagePoint fallback) const;

 private:
  std::vector<std::string_view> positional_;
  std::vector<std::pair<std::string_view, std::string_view>> values_;
  std::vector<std::string_view> flags_;
};

}  // namespace tamblin::cli
