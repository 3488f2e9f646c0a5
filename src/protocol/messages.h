#pragma once
// Every text the program shows a dealer, in one place.

#include <QString>

namespace pttprog::msg {

inline const QString kWritePrecheck = QStringLiteral("请先选择串口或者文本框不能为空!");
inline const QString kReadPrecheck = QStringLiteral("请选择串口或者经销商密码不能为空!");
inline const QString kBootWritePrecheck = QStringLiteral("请先选择串口或者经销商密码不能为空!");
inline const QString kDealerPasswordEmpty = QStringLiteral("经销商密码不能为空!");

inline const QString kLoginRefused = QStringLiteral("经销商密码错误!");
inline const QString kNoAnswer = QStringLiteral("请检查串口与对讲机是否连接或者经销商密码错误!");
inline const QString kPortBusy = QStringLiteral("串口已经被使用!");
inline const QString kPortMissing = QStringLiteral("找不到串口! 请检查串口线是否插好。");
inline const QString kPortDenied = QStringLiteral("没有权限打开串口! 请把当前用户加入dialout组后重新登录。");

inline const QString kWriteOk = QStringLiteral("写入成功!");
inline const QString kWriteFailed = QStringLiteral("写入失败!");
inline const QString kReadOk = QStringLiteral("读取成功!");
inline const QString kReadFailed = QStringLiteral("读取失败!");
inline const QString kChangeOk = QStringLiteral("修改成功!");
inline const QString kChangeFailed = QStringLiteral("修改失败!");

inline const QString kOctetRange = QStringLiteral("数值应在0~255");

// Refusals of texts that do not fit the radio's fields.
inline const QString kUnencodable = QStringLiteral("文本含有无法写入对讲机的字符!");
inline const QString kControlCharacter = QStringLiteral("文本不能含有控制字符!");
inline const QString kAccountTooLong = QStringLiteral("账号和密码不能超过15个字节!");
inline const QString kDealerTooLong = QStringLiteral("经销商密码不能超过7个字节!");
inline const QString kDealerPasswordCharacters = QStringLiteral("经销商密码只能包含字母、数字和英文符号!");
inline const QString kApnNameTooLong = QStringLiteral("APN名称不能超过31个字节!");
inline const QString kApnPasswordTooLong = QStringLiteral("APN密码不能超过15个字节!");
inline const QString kGpsServerTooLong = QStringLiteral("GPS服务器地址和端口不能超过31个字节!");
inline const QString kGpsAddressInvalid = QStringLiteral("GPS服务器地址不能含有空格或逗号!");
inline const QString kGpsPortDigits = QStringLiteral("GPS服务器端口只能是数字!");
inline const QString kGpsPortTooLong = QStringLiteral("GPS服务器端口不能超过5位!");
inline const QString kGpsPhoneInvalid = QStringLiteral("终端手机号含有无效字符!");
inline const QString kGpsPhoneTooLong = QStringLiteral("终端手机号不能超过12位!");
inline const QString kGpsTerminalIdTooLong = QStringLiteral("终端ID不能超过15个字节!");
inline const QString kUrlTooLong = QStringLiteral("URL不能超过63个字节!");
inline const QString kBootLineTooLong = QStringLiteral("开机信息只能输入18个字符串或者9个汉字");

} // namespace pttprog::msg
