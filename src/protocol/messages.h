/*
 * Holds each shown message as a constant. Its source text is fixed at compile time, and its
 * translation is looked up each time it is read, so a language change applies at the next use.
 */
#pragma once
// Every text the program shows a dealer, in one place. Each is read in the language of the
// moment: written here in Chinese, translated into English by the catalogues.

#include <QCoreApplication>
#include <QString>

namespace pttprog::msg {

struct Text {
    const char* source;
    // Looks the source up in the msg context on every call, so the catalogues loaded at that
    // moment decide the language.
    QString text() const { return QCoreApplication::translate("msg", source); }
    // The implicit conversion lets a constant be returned or passed wherever a QString is
    // expected, as the exchange and radio steps do.
    operator QString() const { return text(); } // NOLINT: a text stands where a QString does
    // Compares against the current translation, so a text shown before a language change no longer
    // equals the same constant.
    friend bool operator==(const QString& shown, const Text& text) { return shown == text.text(); }
};

// QT_TRANSLATE_NOOP only marks the literal for extraction and leaves it unchanged, which lets
// these stay constexpr.
inline constexpr Text kWritePrecheck{QT_TRANSLATE_NOOP("msg", "请先选择串口或者文本框不能为空!")};
inline constexpr Text kReadPrecheck{QT_TRANSLATE_NOOP("msg", "请选择串口或者经销商密码不能为空!")};
inline constexpr Text kBootWritePrecheck{QT_TRANSLATE_NOOP("msg", "请先选择串口或者经销商密码不能为空!")};
inline constexpr Text kDealerPasswordEmpty{QT_TRANSLATE_NOOP("msg", "经销商密码不能为空!")};

// The outcomes of the exchange and of opening the port, shown once the port is closed.
inline constexpr Text kLoginRefused{QT_TRANSLATE_NOOP("msg", "经销商密码错误!")};
inline constexpr Text kNoAnswer{QT_TRANSLATE_NOOP("msg", "请检查串口与对讲机是否连接或者经销商密码错误!")};
inline constexpr Text kPortBusy{QT_TRANSLATE_NOOP("msg", "串口已经被使用!")};
inline constexpr Text kPortMissing{QT_TRANSLATE_NOOP("msg", "找不到串口! 请检查串口线是否插好。")};
inline constexpr Text kPortDenied{
    QT_TRANSLATE_NOOP("msg", "没有权限打开串口! 请把当前用户加入dialout组后重新登录。")};

// The results of the block steps, returned as a step's message.
inline constexpr Text kWriteOk{QT_TRANSLATE_NOOP("msg", "写入成功!")};
inline constexpr Text kWriteFailed{QT_TRANSLATE_NOOP("msg", "写入失败!")};
inline constexpr Text kReadOk{QT_TRANSLATE_NOOP("msg", "读取成功!")};
inline constexpr Text kReadFailed{QT_TRANSLATE_NOOP("msg", "读取失败!")};
inline constexpr Text kChangeOk{QT_TRANSLATE_NOOP("msg", "修改成功!")};
inline constexpr Text kChangeFailed{QT_TRANSLATE_NOOP("msg", "修改失败!")};

inline constexpr Text kOctetRange{QT_TRANSLATE_NOOP("msg", "数值应在0~255")};

// Refusals of texts that do not fit the radio's fields.
inline constexpr Text kUnencodable{QT_TRANSLATE_NOOP("msg", "文本含有无法写入对讲机的字符!")};
// Refusals returned by the input checks of the radio steps, which pick the first one that applies.
inline constexpr Text kControlCharacter{QT_TRANSLATE_NOOP("msg", "文本不能含有控制字符!")};
inline constexpr Text kAccountTooLong{QT_TRANSLATE_NOOP("msg", "账号和密码不能超过15个字节!")};
inline constexpr Text kDealerTooLong{QT_TRANSLATE_NOOP("msg", "经销商密码不能超过7个字节!")};
inline constexpr Text kDealerPasswordCharacters{
    QT_TRANSLATE_NOOP("msg", "经销商密码只能包含字母、数字和英文符号!")};
inline constexpr Text kApnNameTooLong{QT_TRANSLATE_NOOP("msg", "APN名称不能超过31个字节!")};
inline constexpr Text kApnPasswordTooLong{QT_TRANSLATE_NOOP("msg", "APN密码不能超过15个字节!")};
inline constexpr Text kGpsServerTooLong{QT_TRANSLATE_NOOP("msg", "GPS服务器地址和端口不能超过31个字节!")};
inline constexpr Text kGpsAddressInvalid{QT_TRANSLATE_NOOP("msg", "GPS服务器地址不能含有空格或逗号!")};
inline constexpr Text kGpsPortDigits{QT_TRANSLATE_NOOP("msg", "GPS服务器端口只能是数字!")};
inline constexpr Text kGpsPortTooLong{QT_TRANSLATE_NOOP("msg", "GPS服务器端口不能超过5位!")};
inline constexpr Text kGpsPhoneInvalid{QT_TRANSLATE_NOOP("msg", "终端手机号含有无效字符!")};
inline constexpr Text kGpsPhoneTooLong{QT_TRANSLATE_NOOP("msg", "终端手机号不能超过12位!")};
inline constexpr Text kGpsTerminalIdTooLong{QT_TRANSLATE_NOOP("msg", "终端ID不能超过15个字节!")};
inline constexpr Text kUrlTooLong{QT_TRANSLATE_NOOP("msg", "URL不能超过63个字节!")};
inline constexpr Text kBootLineTooLong{QT_TRANSLATE_NOOP("msg", "开机信息只能输入18个字符串或者9个汉字")};

} // namespace pttprog::msg
