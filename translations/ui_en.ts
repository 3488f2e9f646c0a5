<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Messagebox</name>
    <message>
        <source>写码</source>
        <translation>Programmer</translation>
    </message>
</context>
<context>
    <name>msg</name>
    <message>
        <source>请先选择串口或者文本框不能为空!</source>
        <translation>Choose a serial port and fill in every box!</translation>
    </message>
    <message>
        <source>请选择串口或者经销商密码不能为空!</source>
        <translation>Choose a serial port and enter the dealer password!</translation>
    </message>
    <message>
        <source>请先选择串口或者经销商密码不能为空!</source>
        <translation>Choose a serial port and enter the dealer password first!</translation>
    </message>
    <message>
        <source>经销商密码不能为空!</source>
        <translation>The dealer password is empty!</translation>
    </message>
    <message>
        <source>经销商密码错误!</source>
        <translation>Wrong dealer password!</translation>
    </message>
    <message>
        <source>请检查串口与对讲机是否连接或者经销商密码错误!</source>
        <translation>Check that the radio is connected to the serial port, and the dealer password!</translation>
    </message>
    <message>
        <source>串口已经被使用!</source>
        <translation>The serial port is in use!</translation>
    </message>
    <message>
        <source>找不到串口! 请检查串口线是否插好。</source>
        <translation>Serial port not found! Check that the cable is plugged in.</translation>
    </message>
    <message>
        <source>没有权限打开串口! 请把当前用户加入dialout组后重新登录。</source>
        <translation>No permission to open the serial port! Add the user to the dialout group and log in again.</translation>
    </message>
    <message>
        <source>写入成功!</source>
        <translation>Written!</translation>
    </message>
    <message>
        <source>写入失败!</source>
        <translation>Write failed!</translation>
    </message>
    <message>
        <source>读取成功!</source>
        <translation>Read!</translation>
    </message>
    <message>
        <source>读取失败!</source>
        <translation>Read failed!</translation>
    </message>
    <message>
        <source>修改成功!</source>
        <translation>Changed!</translation>
    </message>
    <message>
        <source>修改失败!</source>
        <translation>Change failed!</translation>
    </message>
    <message>
        <source>数值应在0~255</source>
        <translation>The value must be 0 to 255</translation>
    </message>
    <message>
        <source>文本含有无法写入对讲机的字符!</source>
        <translation>The text holds characters the radio cannot take!</translation>
    </message>
    <message>
        <source>文本不能含有控制字符!</source>
        <translation>The text must not hold control characters!</translation>
    </message>
    <message>
        <source>账号和密码不能超过15个字节!</source>
        <translation>Account and password: 15 bytes at most!</translation>
    </message>
    <message>
        <source>经销商密码不能超过7个字节!</source>
        <translation>Dealer password: 7 bytes at most!</translation>
    </message>
    <message>
        <source>经销商密码只能包含字母、数字和英文符号!</source>
        <translation>Dealer password: letters, digits and ASCII symbols only!</translation>
    </message>
    <message>
        <source>APN名称不能超过31个字节!</source>
        <translation>APN name: 31 bytes at most!</translation>
    </message>
    <message>
        <source>APN密码不能超过15个字节!</source>
        <translation>APN password: 15 bytes at most!</translation>
    </message>
    <message>
        <source>GPS服务器地址和端口不能超过31个字节!</source>
        <translation>GPS server address and port: 31 bytes at most!</translation>
    </message>
    <message>
        <source>GPS服务器地址不能含有空格或逗号!</source>
        <translation>The GPS server address must not hold spaces or commas!</translation>
    </message>
    <message>
        <source>GPS服务器端口只能是数字!</source>
        <translation>GPS server port: digits only!</translation>
    </message>
    <message>
        <source>GPS服务器端口不能超过5位!</source>
        <translation>GPS server port: 5 digits at most!</translation>
    </message>
    <message>
        <source>终端手机号含有无效字符!</source>
        <translation>The terminal phone number holds invalid characters!</translation>
    </message>
    <message>
        <source>终端手机号不能超过12位!</source>
        <translation>Terminal phone number: 12 digits at most!</translation>
    </message>
    <message>
        <source>终端ID不能超过15个字节!</source>
        <translation>Terminal ID: 15 bytes at most!</translation>
    </message>
    <message>
        <source>URL不能超过63个字节!</source>
        <translation>URL: 63 bytes at most!</translation>
    </message>
    <message>
        <source>开机信息只能输入18个字符串或者9个汉字</source>
        <translation>A boot line holds 18 characters or 9 Chinese characters</translation>
    </message>
</context>
<context>
    <name>pttprog::ApnDialog</name>
    <message>
        <source>APN设置</source>
        <translation>APN</translation>
    </message>
    <message>
        <source>APN名称:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>APN密码:</source>
        <translation>Pass:</translation>
    </message>
    <message>
        <source>写入</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>Read</translation>
    </message>
</context>
<context>
    <name>pttprog::BootMessageDialog</name>
    <message>
        <source>开机信息</source>
        <translation>Boot text</translation>
    </message>
    <message>
        <source>开机信息1:</source>
        <translation>Line 1:</translation>
    </message>
    <message>
        <source>开机信息2:</source>
        <translation>Line 2:</translation>
    </message>
    <message>
        <source>写入</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>Read</translation>
    </message>
</context>
<context>
    <name>pttprog::CliChild</name>
    <message>
        <source>无法运行 pttprog-cli: %1: %2</source>
        <translation>Cannot run pttprog-cli: %1: %2</translation>
    </message>
    <message>
        <source>信号 %1</source>
        <translation>signal %1</translation>
    </message>
    <message>
        <source>退出码 %1</source>
        <translation>exit %1</translation>
    </message>
    <message>
        <source>退出码 0x%1</source>
        <translation>exit 0x%1</translation>
    </message>
</context>
<context>
    <name>pttprog::DealerPasswordDialog</name>
    <message>
        <source>经销商密码修改</source>
        <translation>Dealer password</translation>
    </message>
    <message>
        <source>旧密码:</source>
        <translation>Old:</translation>
    </message>
    <message>
        <source>新密码:</source>
        <translation>New:</translation>
    </message>
    <message>
        <source>修改</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>Read</translation>
    </message>
</context>
<context>
    <name>pttprog::FleetModel</name>
    <message>
        <source>空闲</source>
        <translation>free</translation>
    </message>
    <message>
        <source>写入中</source>
        <translation>writing</translation>
    </message>
    <message>
        <source>已写入</source>
        <translation>written</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>failed</translation>
    </message>
    <message>
        <source>结果未知</source>
        <translation>outcome unknown</translation>
    </message>
    <message>
        <source>行</source>
        <translation>Row</translation>
    </message>
    <message>
        <source>账号</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>工位</source>
        <translation>Bench</translation>
    </message>
</context>
<context>
    <name>pttprog::GpsDialog</name>
    <message>
        <source>GPS设置</source>
        <translation>GPS</translation>
    </message>
    <message>
        <source>关</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>POC开</source>
        <translation>POC on</translation>
    </message>
    <message>
        <source>第三方服务器开</source>
        <translation>Own server on</translation>
    </message>
    <message>
        <source>GPS服务器地址     :</source>
        <translation>GPS server address:</translation>
    </message>
    <message>
        <source>GPS服务器端口     :</source>
        <translation>GPS server port:</translation>
    </message>
    <message>
        <source>终端手机号(设备ID):</source>
        <translation>Phone (device ID):</translation>
    </message>
    <message>
        <source>终端注册(终端ID)  :</source>
        <translation>Terminal ID:</translation>
    </message>
    <message>
        <source>写入</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>Read</translation>
    </message>
</context>
<context>
    <name>pttprog::MainWindow</name>
    <message>
        <source>CDMA写码</source>
        <translation>CDMA Programmer</translation>
    </message>
    <message>
        <source>CDMA公网对讲写码软件V2.2</source>
        <translation>CDMA PTT Programmer V2.2</translation>
    </message>
    <message>
        <source>经销商密码:</source>
        <translation>Dealer PW:</translation>
    </message>
    <message>
        <source>经销商密码</source>
        <translation>Dealer password</translation>
    </message>
    <message>
        <source>通讯端口  :</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>通讯端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>IP地址    :</source>
        <translation>IP:</translation>
    </message>
    <message>
        <source>IP地址 1</source>
        <translation>IP address 1</translation>
    </message>
    <message>
        <source>IP地址 2</source>
        <translation>IP address 2</translation>
    </message>
    <message>
        <source>IP地址 3</source>
        <translation>IP address 3</translation>
    </message>
    <message>
        <source>IP地址 4</source>
        <translation>IP address 4</translation>
    </message>
    <message>
        <source>账号      :</source>
        <translation>Account:</translation>
    </message>
    <message>
        <source>账号</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>密码      :</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>电话      :</source>
        <translation>Phone:</translation>
    </message>
    <message>
        <source>开</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>关</source>
        <translation>N</translation>
    </message>
    <message>
        <source>设置经销商新密码:</source>
        <translation>New dealer PW:</translation>
    </message>
    <message>
        <source>经销商新密码</source>
        <translation>New dealer password</translation>
    </message>
    <message>
        <source>进度:</source>
        <translation>Step:</translation>
    </message>
    <message>
        <source>写入</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>经销商设置</source>
        <translation>Dealer</translation>
    </message>
    <message>
        <source>APN设置</source>
        <translation>APN</translation>
    </message>
    <message>
        <source>GPS设置</source>
        <translation>GPS</translation>
    </message>
    <message>
        <source>URL设置</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>开机信息</source>
        <translation>Boot text</translation>
    </message>
    <message>
        <source>批量写码</source>
        <translation>Station</translation>
    </message>
</context>
<context>
    <name>pttprog::ServerFleetDialog</name>
    <message>
        <source>服务器上的号码表</source>
        <translation>Fleet on a server</translation>
    </message>
    <message>
        <source>postgresql://用户@主机:端口/数据库</source>
        <translation>postgresql://user@host:port/database</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>密码不写在这里: 请写在 PostgreSQL 的密码文件里, 或者环境变量 PGPASSWORD 里。</source>
        <translation>No password here: put it in the PostgreSQL password file, or in the PGPASSWORD environment variable.</translation>
    </message>
    <message>
        <source>服务器:</source>
        <translation>Server:</translation>
    </message>
    <message>
        <source>号码表名称:</source>
        <translation>Fleet name:</translation>
    </message>
</context>
<context>
    <name>pttprog::StationWindow</name>
    <message>
        <source>空闲</source>
        <translation>free</translation>
    </message>
    <message>
        <source>已用</source>
        <translation>taken</translation>
    </message>
    <message>
        <source>配置 (*.json);;所有文件 (*)</source>
        <translation>Profiles (*.json);;All files (*)</translation>
    </message>
    <message>
        <source>号码表 (*.csv *.xlsx);;所有文件 (*)</source>
        <translation>Lists (*.csv *.xlsx);;All files (*)</translation>
    </message>
    <message>
        <source>号码表 (*.fleet);;所有文件 (*)</source>
        <translation>Fleets (*.fleet);;All files (*)</translation>
    </message>
    <message>
        <source>主参数</source>
        <translation>Main</translation>
    </message>
    <message>
        <source>开机信息</source>
        <translation>Boot text</translation>
    </message>
    <message>
        <source>经销商密码</source>
        <translation>Dealer password</translation>
    </message>
    <message>
        <source>第%1行</source>
        <translation>row %1</translation>
    </message>
    <message>
        <source>等待对讲机</source>
        <translation>waiting for a radio</translation>
    </message>
    <message>
        <source>正在写入</source>
        <translation>writing</translation>
    </message>
    <message>
        <source>完成, 请取下对讲机</source>
        <translation>done, take the radio off</translation>
    </message>
    <message>
        <source>失败, 请取下对讲机</source>
        <translation>failed, take the radio off</translation>
    </message>
    <message>
        <source>端口不能使用</source>
        <translation>port unusable</translation>
    </message>
    <message>
        <source>已有此配置, 未写入</source>
        <translation>already holds the profile, not written</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>programmed</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>failed</translation>
    </message>
    <message>
        <source>批量写码</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>配置</source>
        <translation>Profile</translation>
    </message>
    <message>
        <source>从对讲机读取</source>
        <translation>Read from radio</translation>
    </message>
    <message>
        <source>打开…</source>
        <translation>Open…</translation>
    </message>
    <message>
        <source>另存为…</source>
        <translation>Save as…</translation>
    </message>
    <message>
        <source>未选择配置</source>
        <translation>No profile chosen</translation>
    </message>
    <message>
        <source>号码表</source>
        <translation>Fleet list</translation>
    </message>
    <message>
        <source>新建…</source>
        <translation>New…</translation>
    </message>
    <message>
        <source>服务器…</source>
        <translation>Server…</translation>
    </message>
    <message>
        <source>不用号码表</source>
        <translation>No fleet list</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>编码:</source>
        <translation>Encoding:</translation>
    </message>
    <message>
        <source>行</source>
        <translation>Row</translation>
    </message>
    <message>
        <source>账号</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>新插入的端口</source>
        <translation>Ports plugged in later</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>版本</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>号码</source>
        <translation>Number</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>用时</source>
        <translation>Took</translation>
    </message>
    <message>
        <source>打开日志文件夹</source>
        <translation>Open log folder</translation>
    </message>
    <message>
        <source>成功: %1</source>
        <translation>Programmed: %1</translation>
    </message>
    <message>
        <source>失败: %1</source>
        <translation>Failed: %1</translation>
    </message>
    <message>
        <source>从对讲机读取 (未保存)</source>
        <translation>Read from a radio (not saved)</translation>
    </message>
    <message>
        <source>找不到 pttprog-cli!</source>
        <translation>pttprog-cli not found!</translation>
    </message>
    <message>
        <source>正在从对讲机读取…</source>
        <translation>Reading from the radio…</translation>
    </message>
    <message>
        <source>未包含 %1: %2</source>
        <translation>Left out %1: %2</translation>
    </message>
    <message>
        <source>打开配置</source>
        <translation>Open profile</translation>
    </message>
    <message>
        <source>无法读取配置文件: %1</source>
        <translation>Cannot read the profile: %1</translation>
    </message>
    <message>
        <source>不是配置文件: %1</source>
        <translation>Not a profile: %1</translation>
    </message>
    <message>
        <source>请先打开配置或者从对讲机读取!</source>
        <translation>Open a profile or read one from a radio first!</translation>
    </message>
    <message>
        <source>另存配置</source>
        <translation>Save profile</translation>
    </message>
    <message>
        <source>无法保存配置文件: %1</source>
        <translation>Cannot save the profile: %1</translation>
    </message>
    <message>
        <source>请先打开配置或者从对讲机读取: 新的号码表用这个配置!</source>
        <translation>Open a profile or read one from a radio first: the new fleet list uses it!</translation>
    </message>
    <message>
        <source>号码表的行从哪个文件来</source>
        <translation>File with the fleet list&apos;s rows</translation>
    </message>
    <message>
        <source>新号码表保存为</source>
        <translation>Save the new fleet list as</translation>
    </message>
    <message>
        <source>正在建立号码表…</source>
        <translation>Making the fleet list…</translation>
    </message>
    <message>
        <source>号码表没有建立:
%1</source>
        <translation>The fleet list was not made:
%1</translation>
    </message>
    <message>
        <source>打开号码表</source>
        <translation>Open fleet list</translation>
    </message>
    <message>
        <source>号码表 (*.fleet *.csv *.xlsx);;所有文件 (*)</source>
        <translation>Fleet lists (*.fleet *.csv *.xlsx);;All files (*)</translation>
    </message>
    <message>
        <source>这个版本不能连接号码表服务器。</source>
        <translation>This build cannot connect to a fleet server.</translation>
    </message>
    <message>
        <source>服务器地址里有密码: 命令行和日志都会看到它。请去掉密码, 写在 PostgreSQL 的密码文件里, 或者环境变量 PGPASSWORD 里。</source>
        <translation>The server address holds a password: command lines and logs would show it. Take it out and put it in the PostgreSQL password file, or in the PGPASSWORD environment variable.</translation>
    </message>
    <message>
        <source>无法打开号码表: %1</source>
        <translation>Cannot open the fleet list: %1</translation>
    </message>
    <message>
        <source>%1 (服务器)</source>
        <translation>%1 (server)</translation>
    </message>
    <message>
        <source>开始后显示各行的状态</source>
        <translation>The rows&apos; states show once started</translation>
    </message>
    <message>
        <source>号码表 %1 的配置</source>
        <translation>Profile of fleet %1</translation>
    </message>
    <message>
        <source>号码表读不到: %1</source>
        <translation>Cannot read the fleet list: %1</translation>
    </message>
    <message>
        <source>日志: %1</source>
        <translation>Log: %1</translation>
    </message>
    <message>
        <source>下一行: 第%1行 %2</source>
        <translation>Next: row %1 %2</translation>
    </message>
    <message>
        <source>号码表已用完</source>
        <translation>Fleet list used up</translation>
    </message>
    <message>
        <source>交付清单 %1 写不进去, 可能在别的程序 (比如电子表格) 里打开着: 请关闭它。各行都保留着, 关闭后就写入。</source>
        <translation>Cannot write the delivery list %1; another program (a spreadsheet?) may have it open: close it there. Every row is kept and written once it is closed.</translation>
    </message>
    <message>
        <source>请勾选端口或者新插入的端口!</source>
        <translation>Tick ports, or ports plugged in later!</translation>
    </message>
    <message>
        <source>正在启动…</source>
        <translation>Starting…</translation>
    </message>
    <message>
        <source>正在停止…</source>
        <translation>Stopping…</translation>
    </message>
    <message>
        <source>运行中</source>
        <translation>Running</translation>
    </message>
    <message>
        <source>写入中 %1</source>
        <translation>writing %1</translation>
    </message>
    <message>
        <source>号码表服务器连接不上，正在重试：%1</source>
        <translation>Cannot reach the fleet server, retrying: %1</translation>
    </message>
    <message>
        <source>号码表已用完, 不再写入新的对讲机</source>
        <translation>Fleet list used up, no new radios are written</translation>
    </message>
    <message>
        <source>正在停止: 等待 %1 写完</source>
        <translation>Stopping: waiting for %1 to finish</translation>
    </message>
    <message>
        <source>已停止: 成功 %1, 失败 %2</source>
        <translation>Stopped: %1 programmed, %2 failed</translation>
    </message>
    <message>
        <source>, 已有配置 %1</source>
        <translation>, %1 already held the profile</translation>
    </message>
    <message>
        <source>结果未知: 批量写码意外停止</source>
        <translation>Outcome unknown: the station stopped unexpectedly</translation>
    </message>
    <message>
        <source>结果未知</source>
        <translation>outcome unknown</translation>
    </message>
    <message>
        <source>批量写码意外停止 (%1)</source>
        <translation>The station stopped unexpectedly (%1)</translation>
    </message>
    <message>
        <source>%1
正在写入的对讲机结果未知, 请检查后再用。</source>
        <translation>%1
The radios being written have an unknown outcome: check them before use.</translation>
    </message>
    <message>
        <source>日志文件 %1 写不进去: 如果别的程序打开着它, 请在那里关闭它, 再点开始。
%2</source>
        <translation>Cannot write the log file %1: if another program has it open, close it there and click Start again.
%2</translation>
    </message>
    <message>
        <source>交付清单 %1 还没有写入: 请在打开它的程序里关闭它。各行都在日志里, 下次开始时写入。</source>
        <translation>The delivery list %1 is not written yet: close it in the program that has it open. Every row is in the log and is written at the next start.</translation>
    </message>
    <message>
        <source>批量写码正在运行。停止并关闭窗口?</source>
        <translation>The station is running. Stop it and close the window?</translation>
    </message>
    <message>
        <source>写入</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>校验</source>
        <translation>verify</translation>
    </message>
    <message>
        <source>%1 (退出码 %2)</source>
        <translation>%1 (exit %2)</translation>
    </message>
    <message>
        <source>批量写码没有启动 (退出码 %1)</source>
        <translation>The station did not start (exit %1)</translation>
    </message>
    <message>
        <source>服务器IP</source>
        <translation>Server IP</translation>
    </message>
    <message>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>电话</source>
        <translation>Phone</translation>
    </message>
    <message>
        <source>APN名称</source>
        <translation>APN name</translation>
    </message>
    <message>
        <source>APN密码</source>
        <translation>APN password</translation>
    </message>
    <message>
        <source>GPS模式</source>
        <translation>GPS mode</translation>
    </message>
    <message>
        <source>GPS服务器地址</source>
        <translation>GPS server</translation>
    </message>
    <message>
        <source>GPS服务器端口</source>
        <translation>GPS server port</translation>
    </message>
    <message>
        <source>终端手机号</source>
        <translation>Terminal phone</translation>
    </message>
    <message>
        <source>终端ID</source>
        <translation>Terminal ID</translation>
    </message>
    <message>
        <source>开机信息1</source>
        <translation>Boot line 1</translation>
    </message>
    <message>
        <source>开机信息2</source>
        <translation>Boot line 2</translation>
    </message>
</context>
<context>
    <name>pttprog::UrlDialog</name>
    <message>
        <source>URL设置</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>URL名称:</source>
        <translation>URL:</translation>
    </message>
    <message>
        <source>写入</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>Read</translation>
    </message>
</context>
</TS>
