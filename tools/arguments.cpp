/*
 * Splits a subcommand's command line into positional arguments, option values and flags, and turns
 * text into 32-bit numbers, colours and points. The constructor sorts every argument once. After
 * that, flag, value, number and point only search the stored lists by name, and number and point
 * parse only when asked, so a bad number fails at its first lookup rather than at construction.
 * Every stored string_view points into the argv strings, including the part after '=', so those
 * strings must outlive the Arguments.
 */
#include "tools/arguments.hpp"

#include <string>

#include "tools/status.hpp"

namespace tamblin::cli {

namespace {

// unsignedDecimal: a decimal number up to 4294967295 stands for that 32-bit pattern too.
std::int32_t parse32(std::string_view text, std::string_view what, bool unsignedDecimal) {
  // Used for any text that is not a number; it quotes the whole text, with its sign and prefix.
  const auto bad = [&]() {
    fail(std::string(what) + " must be a decimal or 0x-hex number, not '" + std::string(text) + "'");
  };
  std::string_view digits = text;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (negative) digits.remove_prefix(1);
  // Requiring more than two characters means "0x" alone is not hex: it is read as decimal, where
  // 'x' fails as a bad digit. "-0x10" is a negative hex number and gives -16.
  const bool hex = digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
  if (hex) digits.remove_prefix(2);
  // Catches "" and "-", and also "-0x" after both prefixes are gone.
  if (digits.empty()) bad();
  const std::uint64_t base = hex ? 16 : 10;
  std::uint64_t magnitude = 0;
  for (const char c : digits) {
    std::uint64_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint64_t>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint64_t>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint64_t>(c - 'A' + 10);
    } else {
      bad();
    }
    magnitude = magnitude * base + digit;
    // Checked at every digit so the 64-bit magnitude cannot overflow on long input. For example,
    // "99999999999" fails at its eleventh digit.
    if (magnitude > 0xFFFFFFFFull) fail(std::string(what) + " '" + std::string(text) + "' is out of range");
  }
  // Hex stands for a bit pattern up to 0xFFFFFFFF; decimal and negative numbers are plain values.
  const std::uint64_t limit = negative ? 0x80000000ull : (hex || unsignedDecimal ? 0xFFFFFFFFull : 0x7FFFFFFFull);
  if (magnitude > limit) fail(std::string(what) + " '" + std::string(text) + "' is out of range");
  // The negation wraps modulo 2^32, so "-1" becomes 0xFFFFFFFF, and converting that to int32 gives
  // -1.
  const std::uint32_t pattern =
      negative ? static_cast<std::uint32_t>(0u - static_cast<std::uint32_t>(magnitude)) : static_cast<std::uint32_t>(magnitude);
  return static_cast<std::int32_t>(pattern);
}

}  // namespace

std::int32_t parseNumber(std::string_view text, std::string_view what) { return parse32(text, what, false); }

std::int32_t parseColour(std::string_view text, std::string_view what) { return parse32(text, what, true); }

ImagePoint parsePoint(std::string_view text, std::string_view what) {
  // Splits at the first comma, so "3,4,5" leaves "4,5" for Y, which then fails as a bad digit. The
  // " X" and " Y" suffixes name the half that failed.
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) fail(std::string(what) + " must be X,Y, not '" + std::string(text) + "'");
  return {parseNumber(text.substr(0, comma), std::string(what) + " X"),
          parseNumber(text.substr(comma + 1), std::string(what) + " Y")};
}

Arguments::Arguments(std::span<char*> args, std::initializer_list<std::string_view> valueOptions,
                     std::initializer_list<std::string_view> flags) {
  const auto listed = [](std::initializer_list<std::string_view> names, std::string_view name) {
    for (const std::string_view candidate : names) {
      if (candidate == name) return true;
    }
    return false;
  };
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view argument = args[i];
    // Only a leading "--" marks an option, so negative numbers such as "-5" stay positional. After
    // "--", even "--all" is positional.
    if (optionsEnded || argument.substr(0, 2) != "--") {
      positional_.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    const std::size_t equals = argument.find('=');
    // When there is no '=', substr(0, npos) keeps the whole argument as the name.
    const std::string_view name = argument.substr(0, equals);
    if (listed(valueOptions, name)) {
      if (equals != std::string_view::npos) {
        values_.emplace_back(name, argument.substr(equals + 1));
      } else if (i + 1 < args.size()) {
        // The next argument is taken whatever it looks like. For example, "--start --all" makes
        // "--all" the start value; ++i skips it.
        values_.emplace_back(name, std::string_view(args[++i]));
      } else {
        fail(std::string(name) + " needs a value");
      }
    } else if (listed(flags, name) && equals == std::string_view::npos) {
      flags_.push_back(name);
    } else {
      fail("unknown option '" + std::string(argument) + "'");
    }
  }
}

void Arguments::expectPositional(std::size_t min, std::size_t max, std::string_view usage) const {
  if (positional_.size() < min || positional_.size() > max) fail("usage: recognise " + std::string(usage));
}

bool Arguments::flag(std::string_view name) const {
  for (const std::string_view given : flags_) {
    if (given == name) return true;
  }
  return false;
}

std::optional<std::string_view> Arguments::value(std::string_view name) const {
  std::optional<std::string_view> found;
  for (const auto& [given, value] : values_) {
    if (given == name) found = value;  // the last one given wins
  }
  return found;
}

std::int32_t Arguments::number(std::string_view name, std::int32_t fallback) const {
  const std::optional<std::string_view> text = value(name);
  // The fallback is returned as given, without range checks. Parse errors name the option, e.g.
  // "--tolerance must be ...".
  return text ? parseNumber(*text, name) : fallback;
}

ImagePoint Arguments::point(std::string_view name, ImagePoint fallback) const {
  const std::optional<std::string_view> text = value(name);
  return text ? parsePoint(*text, name) : fallback;
}

}  // namespace tamblin::cli
