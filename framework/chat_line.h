// FormatChatLine: the one way to build a chat line (or any markup text) that carries a player's
// name or a player's own text. It formats printf-style like FormatText, but every string argument
// (std::string or const char*) goes through EscapeMarkup first, so nothing a player chose can
// become markup, end the line's own tags or swallow the next one; numbers pass as they are, and
// the format's own markup stays markup. A piece of markup the caller made itself (a style, a
// member's prefix) is passed as Markup{text} and goes in as it is.
//
//     app->ShowChatLine(FormatChatLine(" <c=%d>%s%s%s的退出请求 \r\n", colour, answering,
//                                      agree ? "答应" : "拒绝", asking));
#pragma once
#include <string>
#include <tuple>
#include <type_traits>

#include "engine_ui/rich_text.h"
#include "framework/common_utils.h"

// Markup of the program's own, put in unescaped.
struct Markup {
    std::string text;
};

namespace chat_line_detail {

inline std::string Hold(const std::string& text) {
    return EscapeMarkup(text);
}
inline std::string Hold(const char* text) {
    return EscapeMarkup(text ? text : "");
}
inline std::string Hold(const Markup& markup) {
    return markup.text;
}
template <typename T>
requires std::is_arithmetic_v<T> || std::is_enum_v<T> T Hold(T value) {
    return value;
}

inline const char* Pass(const std::string& held) {
    return held.c_str();
}
template <typename T>
T Pass(T value) {
    return value;
}

}  // namespace chat_line_detail

template <typename... Args>
std::string FormatChatLine(const char* format, const Args&... args) {
    // The escaped copies live until the text is formatted.
    const std::tuple<decltype(chat_line_detail::Hold(args))...> held{
        chat_line_detail::Hold(args)...};
    return std::apply(
        [format](const auto&... h) { return FormatText(format, chat_line_detail::Pass(h)...); },
        held);
}
