<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>FleetClaims</name>
    <message>
        <source>%1 row %2: %3</source>
        <translation>%1 第%2行：%3</translation>
    </message>
</context>
<context>
    <name>FleetSpool</name>
    <message>
        <source>%1: the folder cannot be made for its owner alone</source>
        <translation>%1：无法建立只有本用户能访问的文件夹</translation>
    </message>
</context>
<context>
    <name>Ledger</name>
    <message>
        <source>the radio took nothing</source>
        <translation>对讲机没有写入任何内容</translation>
    </message>
    <message>
        <source>the radio failed before any write</source>
        <translation>对讲机在写入之前失败</translation>
    </message>
</context>
<context>
    <name>Report</name>
    <message>
        <source>standard error</source>
        <translation>标准错误输出</translation>
    </message>
    <message>
        <source>standard output</source>
        <translation>标准输出</translation>
    </message>
    <message>
        <source>(unknown)</source>
        <translation>（未知）</translation>
    </message>
    <message>
        <source>cannot write to %1: %2</source>
        <translation>无法写入%1：%2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>left out block %1: %2</source>
        <translation>未包含%1：%2</translation>
    </message>
</context>
<context>
    <name>Station</name>
    <message>
        <source>the backup could not be written; nothing was written to the radio</source>
        <translation>备份文件写不进去；没有写入对讲机</translation>
    </message>
    <message>
        <source>input refused; nothing was sent</source>
        <translation>输入被拒绝；没有发送任何内容</translation>
    </message>
    <message>
        <source>the radio refused the dealer password</source>
        <translation>对讲机拒绝了经销商密码</translation>
    </message>
    <message>
        <source>no answer from the radio</source>
        <translation>对讲机没有应答</translation>
    </message>
    <message>
        <source>a block could not be written or read</source>
        <translation>有参数写入或读取失败</translation>
    </message>
    <message>
        <source>the port could not be used</source>
        <translation>串口不能使用</translation>
    </message>
    <message>
        <source>the radio does not hold the profile</source>
        <translation>对讲机里的参数与配置不同</translation>
    </message>
    <message>
        <source>the step ended abnormally</source>
        <translation>步骤异常结束</translation>
    </message>
    <message>
        <source>exit status %1</source>
        <translation>退出码 %1</translation>
    </message>
    <message>
        <source>waiting for a radio</source>
        <translation>等待对讲机</translation>
    </message>
    <message>
        <source>programming</source>
        <translation>正在写入</translation>
    </message>
    <message>
        <source>done, take it off</source>
        <translation>完成，请取下对讲机</translation>
    </message>
    <message>
        <source>failed, take it off</source>
        <translation>失败，请取下对讲机</translation>
    </message>
    <message>
        <source>cannot use the port</source>
        <translation>串口不能使用</translation>
    </message>
    <message>
        <source>block %1</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>the verify</source>
        <translation>校验</translation>
    </message>
    <message>
        <source>the verify (block %1)</source>
        <translation>校验%1</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>load</source>
        <comment>step</comment>
        <translation>写入</translation>
    </message>
    <message>
        <source>verify</source>
        <comment>step</comment>
        <translation>校验</translation>
    </message>
    <message>
        <source>FAILED at the verify (block %1)</source>
        <translation>失败：校验%1时出错</translation>
    </message>
    <message>
        <source>FAILED at the verify</source>
        <translation>失败：校验时出错</translation>
    </message>
    <message>
        <source>FAILED before writing, at block %1</source>
        <translation>失败：%1出错，尚未写入</translation>
    </message>
    <message>
        <source>FAILED before writing, in %1</source>
        <translation>失败：%1时出错，尚未写入</translation>
    </message>
    <message>
        <source>FAILED at block %1</source>
        <translation>失败：%1出错</translation>
    </message>
    <message>
        <source>FAILED in %1</source>
        <translation>失败：%1时出错</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 秒</translation>
    </message>
    <message>
        <source>row %1 %2</source>
        <translation>第%1行 %2</translation>
    </message>
    <message>
        <source>already programmed as row %1</source>
        <translation>已写入为第%1行</translation>
    </message>
    <message>
        <source>already holds the profile</source>
        <translation>已有此配置</translation>
    </message>
    <message>
        <source>programmed</source>
        <translation>写入成功</translation>
    </message>
    <message>
        <source>, </source>
        <translation>，</translation>
    </message>
    <message>
        <source>%1 (exit %2: %3)</source>
        <translation>%1（退出码 %2：%3）</translation>
    </message>
    <message>
        <source>programmed %1, failed %2, already programmed %3</source>
        <translation>成功 %1，失败 %2，已有配置 %3</translation>
    </message>
    <message>
        <source>programmed %1, failed %2</source>
        <translation>成功 %1，失败 %2</translation>
    </message>
    <message>
        <source>row %1 %2 went into a radio that failed at %3</source>
        <translation>第%1行 %2 写入的对讲机失败于%3</translation>
    </message>
    <message>
        <source>fleet: %1 &quot;%2&quot;, %3 rows, %4 free</source>
        <translation>号码表：%1 “%2”，共%3行，空闲%4行</translation>
    </message>
    <message>
        <source>row %1 (%2): outcome unknown, taken in the %3 on %4 with no result; held until its radio is checked and: pttprog-cli fleet release %5 --row %1</source>
        <translation>第%1行（%2）：结果未知，%3 在 %4 上取用后没有结果；此行保留，请检查它的对讲机后运行：pttprog-cli fleet release %5 --row %1</translation>
    </message>
    <message>
        <source>row %1 (%2): outcome unknown, its station (%3, process %4) stopped while loading it on %5 at %6; held until its radio is checked and: pttprog-cli fleet release %7 --row %1</source>
        <translation>第%1行（%2）：结果未知，它的批量写码（%3，进程 %4）%6 在 %5 上写入时停止了；此行保留，请检查它的对讲机后运行：pttprog-cli fleet release %7 --row %1</translation>
    </message>
    <message>
        <source>fleet: %1, %2 rows; all taken in the log</source>
        <translation>号码表：%1，共%2行；日志里已全部用完</translation>
    </message>
    <message>
        <source>fleet: %1, %2 rows; %3 taken in the log, starting at row %4</source>
        <translation>号码表：%1，共%2行；日志里已用%3行，从第%4行开始</translation>
    </message>
    <message>
        <source>%1  the fleet server answers again</source>
        <translation>%1  号码表服务器已恢复连接</translation>
    </message>
    <message>
        <source>%1  the fleet server cannot be reached (%2): no radio is started until it answers; results wait on this machine meanwhile</source>
        <translation>%1  号码表服务器连接不上（%2）：连上之前不开始写入对讲机；结果先保存在本机</translation>
    </message>
    <message>
        <source>stopping</source>
        <translation>正在停止</translation>
    </message>
    <message>
        <source>stopping: finishing the radio on %1 (Ctrl+C again stops at once, leaving it unreported)</source>
        <translation>正在停止：等待 %1 上的对讲机写完（再按 Ctrl+C 立即停止，不报告它的结果）</translation>
    </message>
    <message>
        <source>programming row %1 %2</source>
        <translation>正在写入第%1行 %2</translation>
    </message>
    <message>
        <source>row %1 %2 given back: %3</source>
        <translation>第%1行 %2 已退回：%3</translation>
    </message>
    <message>
        <source>cannot use the port: %1 (%2)</source>
        <translation>串口不能使用：%1（%2）</translation>
    </message>
    <message>
        <source>cannot use the port: %1</source>
        <translation>串口不能使用：%1</translation>
    </message>
    <message>
        <source>all %1 rows of the list are taken; the station takes no more radios</source>
        <translation>号码表的%1行已全部用完，不再写入新的对讲机</translation>
    </message>
    <message>
        <source>all rows of the fleet are taken; the station takes no more radios</source>
        <translation>号码表已全部用完，不再写入新的对讲机</translation>
    </message>
    <message>
        <source>%1  the delivery list %2 cannot be written (%3): if another program has it open (a spreadsheet), close it there; every row is kept and written once it can be</source>
        <translation>%1  交付清单 %2 写不进去（%3）：如果别的程序（如电子表格）打开着它，请在那里关闭它；每一行都已保留，能写时全部写入</translation>
    </message>
    <message>
        <source>%1  the delivery list %2 is written again, every row in it</source>
        <translation>%1  交付清单 %2 已重新写入，每一行都在</translation>
    </message>
    <message>
        <source>station: %1 (sha256 %2); Ctrl+C stops</source>
        <translation>批量写码：%1（SHA-256 %2）；按 Ctrl+C 停止</translation>
    </message>
    <message>
        <source>%1 is a fleet file: it holds its own profile</source>
        <translation>%1 是号码表文件：它带有自己的配置</translation>
    </message>
    <message>
        <source>start the station with --fleet %1 alone</source>
        <translation>请只用 --fleet %1 启动批量写码</translation>
    </message>
    <message>
        <source>the station&apos;s log %1 cannot be written: if another program has it open, close it there and start the station again</source>
        <translation>批量写码的日志 %1 写不进去：如果别的程序打开着它，请在那里关闭它，再启动批量写码</translation>
    </message>
    <message>
        <source>no serial port</source>
        <translation>没有串口</translation>
    </message>
    <message>
        <source>--port names no port</source>
        <translation>--port 没有给出串口</translation>
    </message>
    <message>
        <source>nothing was written: the station takes no radio now</source>
        <translation>没有写入：批量写码现在不接受对讲机</translation>
    </message>
    <message>
        <source>the station&apos;s log could not be written</source>
        <translation>批量写码的日志写不进去</translation>
    </message>
    <message>
        <source>%1; the station stops</source>
        <translation>%1；批量写码停止</translation>
    </message>
    <message>
        <source>the log cannot be written; the station stops</source>
        <translation>日志写不进去；批量写码停止</translation>
    </message>
    <message>
        <source>delivery list</source>
        <translation>交付清单</translation>
    </message>
    <message>
        <source>the load refused its input; the station stops</source>
        <translation>写入拒绝了输入；批量写码停止</translation>
    </message>
    <message>
        <source>the delivery list %1 is still not written: close it in the program that holds it; its rows are in the log %2, and the next start writes them</source>
        <translation>交付清单 %1 仍然没有写入：请在占用它的程序里关闭它；它的行都在日志 %2 里，下次启动时写入</translation>
    </message>
    <message>
        <source>results wait in %1 for the fleet server; the next station on this fleet on this machine sends them</source>
        <translation>结果保存在 %1，等待号码表服务器；本机下次在这个号码表上运行批量写码时发送</translation>
    </message>
</context>
</TS>
