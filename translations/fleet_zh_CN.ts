<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>Fleet</name>
    <message>
        <source>%1 line %2 is not a record of the station</source>
        <translation>%1 第%2行不是批量写码的记录</translation>
    </message>
    <message>
        <source>%1 line %2 gives row %3 to account &quot;%4&quot;; in %5 row %3 is not that account</source>
        <translation>%1 第%2行把第%3行记为账号“%4”，但 %5 的第%3行不是这个账号</translation>
    </message>
    <message>
        <source>the log was kept for another list; start a new log</source>
        <translation>这个日志是另一个号码表的：请换一个新的日志文件</translation>
    </message>
    <message>
        <source>cannot open the log file %1: %2</source>
        <translation>无法打开日志文件 %1：%2</translation>
    </message>
    <message>
        <source>cannot read the log file %1: %2</source>
        <translation>无法读取日志文件 %1：%2</translation>
    </message>
</context>
<context>
    <name>FleetCommands</name>
    <message>
        <source>%1 line %2, column %3 (%4): &quot;%5&quot; is already row %6 of the fleet</source>
        <translation>%1 第%2行, 第%3列 (%4): “%5”已经是号码表的第%6行</translation>
    </message>
    <message>
        <source>each row is one radio of its own</source>
        <translation>每一行对应一台对讲机，不能重复</translation>
    </message>
    <message>
        <source>station log</source>
        <translation>批量写码日志</translation>
    </message>
    <message>
        <source>profile</source>
        <translation>配置</translation>
    </message>
    <message>
        <source>%1: fleet &quot;%2&quot;, %3 rows from %4; profile %5 (sha256 %6)</source>
        <translation>%1：号码表“%2”，共%3行，取自 %4；配置 %5（SHA-256 校验值 %6）</translation>
    </message>
    <message>
        <source>; from %1: %2 programmed, %3 failed, %4 of unknown outcome</source>
        <translation>；按 %1：已写入 %2 行，失败 %3 行，结果未知 %4 行</translation>
    </message>
    <message>
        <source>%1: rows %2 to %3 added from %4</source>
        <translation>%1：已从 %4 加入第%2行到第%3行</translation>
    </message>
    <message>
        <source>%1 is the fleet itself</source>
        <translation>%1 就是号码表本身</translation>
    </message>
    <message>
        <source>give the delivery list a name of its own</source>
        <translation>请给交付清单另起一个文件名</translation>
    </message>
    <message>
        <source>%1 is there and is not a delivery list; it is left as it is</source>
        <translation>%1 已经存在，而且不是交付清单：保持原样，没有改动</translation>
    </message>
    <message>
        <source>export replaces only a delivery list it wrote</source>
        <translation>导出只会替换它自己写的交付清单</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>delivery list</source>
        <translation>交付清单</translation>
    </message>
    <message>
        <source>%1: %2 rows handed out</source>
        <translation>%1：已交付 %2 行</translation>
    </message>
    <message>
        <source>row %1 (%2): outcome unknown; taken in the log %3 on %4 at %5, with no result. Check that radio, then: fleet release %6 --row %1</source>
        <translation>第%1行（%2）：结果未知；日志 %3 记着它于 %5 在 %4 上写入，但没有结果。请检查那台对讲机，然后运行：fleet release %6 --row %1</translation>
    </message>
    <message>
        <source>log %1</source>
        <translation>日志 %1</translation>
    </message>
    <message>
        <source>%1, process %2</source>
        <translation>%1，进程 %2</translation>
    </message>
    <message>
        <source>%1: fleet &quot;%2&quot;, %3 rows: %4</source>
        <translation>%1：号码表“%2”，共%3行：%4</translation>
    </message>
    <message>
        <source>, </source>
        <translation>，</translation>
    </message>
    <message>
        <source>%1 radios a minute</source>
        <translation>每分钟 %1 台对讲机</translation>
    </message>
    <message>
        <source>%1  row %2  %3  %4  %5</source>
        <translation>%1  第%2行  %3  %4  %5</translation>
    </message>
    <message>
        <source>%1: account &quot;%2&quot; has never been handed out</source>
        <translation>%1：账号“%2”还没有写入过任何对讲机</translation>
    </message>
    <message>
        <source>row %1 is free again</source>
        <translation>第%1行已重新空闲</translation>
    </message>
    <message>
        <source>row %1 (%2): outcome unknown; its station (%3) stopped while loading it on %4 at %5. Check that radio, then: fleet release %6 --row %1</source>
        <translation>第%1行（%2）：结果未知；它的批量写码（%3）于 %5 在 %4 上写入时停止了。请检查那台对讲机，然后运行：fleet release %6 --row %1</translation>
    </message>
</context>
<context>
    <name>FleetList</name>
    <message>
        <source>line %1: text after a closing quote</source>
        <translation>第%1行: 右引号后面还有文字</translation>
    </message>
    <message>
        <source>line %1: a quote inside a value that does not start with one (a spreadsheet writes it as &quot;&quot;&quot;&quot;)</source>
        <translation>第%1行: 不以引号开头的值里有引号（电子表格会把它写成 &quot;&quot;&quot;&quot;）</translation>
    </message>
    <message>
        <source>line %1: a quoted value is not closed</source>
        <translation>第%1行: 引号里的值没有结束引号</translation>
    </message>
    <message>
        <source>%1 line %2: %3</source>
        <translation>%1 第%2行: %3</translation>
    </message>
    <message>
        <source>%1 line %2, column %3: %4</source>
        <translation>%1 第%2行, 第%3列: %4</translation>
    </message>
    <message>
        <source>%1 line %2, column %3 (%4): %5</source>
        <translation>%1 第%2行, 第%3列 (%4): %5</translation>
    </message>
    <message>
        <source>the header seems separated by &quot;%1&quot;; save the list separated by commas, semicolons or tabs</source>
        <translation>标题行似乎是用“%1”分隔的：请把号码表另存为用逗号、分号或制表符分隔的文件</translation>
    </message>
    <message>
        <source>the header names no field</source>
        <translation>标题行这一列没有写字段名</translation>
    </message>
    <message>
        <source>every column with values needs a field path, e.g. main.password</source>
        <translation>每个有值的列都要在标题行写字段路径，例如 main.password</translation>
    </message>
    <message>
        <source>the field is named twice</source>
        <translation>这个字段出现了两次</translation>
    </message>
    <message>
        <source>also in column %1</source>
        <translation>第%1列也是它</translation>
    </message>
    <message>
        <source>%1 line %2: no column %3</source>
        <translation>%1 第%2行: 没有 %3 列</translation>
    </message>
    <message>
        <source>the station knows each radio by the account it holds</source>
        <translation>批量写码靠对讲机里的账号认出每一台对讲机</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is also on line %2</source>
        <translation>“%1”与第%2行重复</translation>
    </message>
    <message>
        <source>each row is one radio of its own</source>
        <translation>每一行对应一台对讲机，不能重复</translation>
    </message>
    <message>
        <source>a spreadsheet changes long numbers unless their column is text: format the column as text before entering or pasting the values, then save the list again</source>
        <translation>电子表格会改动长数字，除非这一列是文本格式：请先把这一列设为文本，再输入或粘贴数值，然后重新保存号码表</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a number cell, not text: its digits cannot be trusted</source>
        <translation>“%1”是数字单元格，不是文本：它的数字不可靠</translation>
    </message>
    <message>
        <source>a date cell (&quot;%1&quot;)</source>
        <translation>日期单元格（“%1”）</translation>
    </message>
    <message>
        <source>format the column as text and enter the value as text</source>
        <translation>请把这一列设为文本格式，再以文本输入这个值</translation>
    </message>
    <message>
        <source>a TRUE/FALSE cell</source>
        <translation>逻辑值（TRUE/FALSE）单元格</translation>
    </message>
    <message>
        <source>enter the value as text</source>
        <translation>请以文本输入这个值</translation>
    </message>
    <message>
        <source>a cell showing the error %1</source>
        <translation>单元格显示错误 %1</translation>
    </message>
    <message>
        <source>correct the cell in the spreadsheet</source>
        <translation>请在电子表格里改正这个单元格</translation>
    </message>
    <message>
        <source>a formula whose value was never saved</source>
        <translation>公式的计算结果没有保存</translation>
    </message>
    <message>
        <source>open the workbook in a spreadsheet program and save it, or enter the value</source>
        <translation>请用电子表格程序打开并保存这个工作簿，或者直接输入这个值</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a number in scientific notation: its digits are lost</source>
        <translation>“%1”是科学计数法的数字：它的数字已经丢失</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a number with a decimal point added</source>
        <translation>“%1”是被加上了小数点的数字</translation>
    </message>
    <message>
        <source>&quot;%1&quot; seems to have lost its leading zeros: &quot;%2&quot; on line %3 has %4 digits</source>
        <translation>“%1”似乎丢了开头的0：第%3行的“%2”有%4位</translation>
    </message>
    <message>
        <source>%1 line %2: %3 values; the header names %4 fields</source>
        <translation>%1 第%2行: 有%3个值，但标题行有%4个字段</translation>
    </message>
    <message>
        <source>no account</source>
        <translation>没有账号</translation>
    </message>
    <message>
        <source>the station knows each radio by its account</source>
        <translation>批量写码靠账号认出每一台对讲机</translation>
    </message>
    <message>
        <source>save the list from the spreadsheet as CSV, or give --encoding gbk or --encoding utf-8</source>
        <translation>请从电子表格把号码表另存为 CSV，或者加上 --encoding gbk 或 --encoding utf-8</translation>
    </message>
    <message>
        <source>line %1 reads as &quot;%2&quot; in UTF-8 and as &quot;%3&quot; in GBK</source>
        <translation>第%1行按 UTF-8 读是“%2”，按 GBK 读是“%3”</translation>
    </message>
    <message>
        <source>this program reads UTF-8, UTF-16 and GBK lists, not Windows-1252: save the list from the spreadsheet as &quot;CSV UTF-8&quot; or as &quot;Unicode text&quot;</source>
        <translation>本程序能读 UTF-8、UTF-16 和 GBK 编码的号码表，不能读 Windows-1252：请从电子表格把号码表另存为“CSV UTF-8”或者“Unicode 文本”</translation>
    </message>
    <message>
        <source>%1: a UTF-16 list (it starts with a byte-order mark)</source>
        <translation>%1：这是 UTF-16 编码的号码表（文件开头有字节顺序标记）</translation>
    </message>
    <message>
        <source>leave out --encoding: the mark says what the list is</source>
        <translation>请去掉 --encoding：字节顺序标记已经说明了编码</translation>
    </message>
    <message>
        <source>%1: not UTF-16 text, though it starts with UTF-16&apos;s byte-order mark</source>
        <translation>%1：文件开头有 UTF-16 的字节顺序标记，但内容不是 UTF-16 文本</translation>
    </message>
    <message>
        <source>%1: --encoding is for CSV lists; a workbook says its own</source>
        <translation>%1：--encoding 只用于 CSV 号码表；工作簿自带编码</translation>
    </message>
    <message>
        <source>%1: a workbook of the old .xls format</source>
        <translation>%1：这是旧的 .xls 格式的工作簿</translation>
    </message>
    <message>
        <source>save it from the spreadsheet as .xlsx or as CSV</source>
        <translation>请从电子表格把它另存为 .xlsx 或 CSV</translation>
    </message>
    <message>
        <source>%1: --sheet is for .xlsx workbooks; this is a CSV list</source>
        <translation>%1：--sheet 只用于 .xlsx 工作簿；这是 CSV 号码表</translation>
    </message>
    <message>
        <source>a value under no field (&quot;%1&quot;); the header names %2 fields</source>
        <translation>这个值（“%1”）不在任何字段下；标题行只有%2个字段</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>not UTF-8 text</source>
        <translation>不是 UTF-8 文本</translation>
    </message>
    <message>
        <source>the list was given as UTF-8</source>
        <translation>号码表被指定为 UTF-8</translation>
    </message>
    <message>
        <source>a UTF-8 list (it starts with a byte-order mark), not GBK</source>
        <translation>这是 UTF-8 编码的号码表（文件开头有字节顺序标记），不是 GBK</translation>
    </message>
    <message>
        <source>not GBK text</source>
        <translation>不是 GBK 文本</translation>
    </message>
    <message>
        <source>the list was given as GBK</source>
        <translation>号码表被指定为 GBK</translation>
    </message>
    <message>
        <source>Windows-1252 text, it seems: line %1 reads as &quot;%2&quot; in Windows-1252 and as &quot;%3&quot; in GBK</source>
        <translation>似乎是 Windows-1252 文本：第%1行按 Windows-1252 读是“%2”，按 GBK 读是“%3”</translation>
    </message>
    <message>
        <source>%1 (or give --encoding gbk if the list is GBK)</source>
        <translation>%1（如果号码表是 GBK 编码，请加上 --encoding gbk）</translation>
    </message>
    <message>
        <source>its text reads both as UTF-8 and as GBK; give --encoding utf-8 or --encoding gbk</source>
        <translation>它的内容既能按 UTF-8 读，也能按 GBK 读：请加上 --encoding utf-8 或 --encoding gbk</translation>
    </message>
    <message>
        <source>Windows-1252 text, it seems: line %1 reads as &quot;%2&quot;</source>
        <translation>似乎是 Windows-1252 文本：第%1行读作“%2”</translation>
    </message>
    <message>
        <source>neither UTF-8 nor GBK text</source>
        <translation>既不是 UTF-8 文本，也不是 GBK 文本</translation>
    </message>
    <message>
        <source>commas</source>
        <translation>逗号</translation>
    </message>
    <message>
        <source>semicolons</source>
        <translation>分号</translation>
    </message>
    <message>
        <source>tabs</source>
        <translation>制表符</translation>
    </message>
    <message>
        <source>line 1: the header holds %1: which of them separates the values is unclear</source>
        <translation>第1行: 标题行里同时有%1，不清楚哪个是分隔符</translation>
    </message>
    <message>
        <source> and </source>
        <translation>和</translation>
    </message>
    <message>
        <source>save the list with one separator, and none in the field names</source>
        <translation>请只用一种分隔符保存号码表，字段名里不要有分隔符</translation>
    </message>
    <message>
        <source>%1: the list has no rows under its header</source>
        <translation>%1：号码表的标题行下面没有任何行</translation>
    </message>
    <message>
        <source>fleet list</source>
        <translation>号码表</translation>
    </message>
    <message>
        <source>%1: the list is empty</source>
        <translation>%1：号码表是空的</translation>
    </message>
</context>
<context>
    <name>FleetLockPosix</name>
    <message>
        <source>the log file %1 is in use by another station (process %2); two stations on one log could hand one row to two radios</source>
        <translation>日志文件 %1 正被另一个批量写码使用（进程 %2）；两个批量写码共用一个日志，可能把同一行写进两台对讲机</translation>
    </message>
</context>
<context>
    <name>FleetLockWindows</name>
    <message>
        <source>the log file %1 is in use by another station; two stations on one log could hand one row to two radios</source>
        <translation>日志文件 %1 正被另一个批量写码使用；两个批量写码共用一个日志，可能把同一行写进两台对讲机</translation>
    </message>
</context>
<context>
    <name>Ledger</name>
    <message>
        <source>released by the operator</source>
        <translation>由操作员释放</translation>
    </message>
</context>
<context>
    <name>ServerLedger</name>
    <message>
        <source>the fleet server: %1</source>
        <translation>号码表服务器：%1</translation>
    </message>
    <message>
        <source>the server&apos;s database holds no fleets yet: run &quot;pttprog-cli fleet init --server URI&quot; as its operator first</source>
        <translation>服务器的数据库里还没有号码表：请先由它的管理员运行“pttprog-cli fleet init --server URI”</translation>
    </message>
    <message>
        <source>fleet &quot;%1&quot; on the server</source>
        <translation>服务器上的号码表“%1”</translation>
    </message>
    <message>
        <source>the server&apos;s database</source>
        <translation>服务器的数据库</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>内存不足</translation>
    </message>
    <message>
        <source>the server&apos;s fleet schema %1 is older than this pttprog&apos;s (%2): run &quot;pttprog-cli fleet init --server URI&quot; as its operator to upgrade it</source>
        <translation>服务器的号码表结构版本 %1 比本 pttprog 的（%2）旧：请由它的管理员运行“pttprog-cli fleet init --server URI”升级</translation>
    </message>
    <message>
        <source>the server&apos;s fleet schema %1 is current</source>
        <translation>服务器的号码表结构版本 %1 已是最新</translation>
    </message>
    <message>
        <source>the server&apos;s fleet schema %1 upgraded to %2</source>
        <translation>服务器的号码表结构已从版本 %1 升级到 %2</translation>
    </message>
    <message>
        <source>the server&apos;s fleet schema %1 created</source>
        <translation>服务器的号码表结构版本 %1 已建立</translation>
    </message>
</context>
<context>
    <name>SqlLedger</name>
    <message>
        <source>%1: no row holds account &quot;%2&quot;</source>
        <translation>%1：没有哪一行是账号“%2”</translation>
    </message>
    <message>
        <source>%1 already exists</source>
        <translation>%1 已经存在</translation>
    </message>
    <message>
        <source>%1: a row is given twice</source>
        <translation>%1：有一行重复了</translation>
    </message>
    <message>
        <source>%1 holds no fleet: the fleet create that made it did not finish; remove the file and create the fleet again</source>
        <translation>%1 里没有号码表：建立它的 fleet create 没有完成；请删除这个文件，重新建立号码表</translation>
    </message>
    <message>
        <source>%1: no such fleet</source>
        <translation>%1：没有这个号码表</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>%1: no row %2</source>
        <translation>%1：没有第%2行</translation>
    </message>
    <message>
        <source>%1: row %2 was released while its radio was loading</source>
        <translation>%1：第%2行在对讲机写入时被释放了</translation>
    </message>
    <message>
        <source>row %1 is free</source>
        <translation>第%1行是空闲的</translation>
    </message>
    <message>
        <source>row %1 is programmed: its radio holds it</source>
        <translation>第%1行已写入：它的对讲机里就是这一行</translation>
    </message>
    <message>
        <source>row %1 is being loaded on %2 by a running station</source>
        <translation>第%1行正由运行中的批量写码在 %2 上写入</translation>
    </message>
    <message>
        <source>%1 is a fleet of a newer pttprog (schema %2; this one reads %3): open it with that version</source>
        <translation>%1 是较新的 pttprog 的号码表（结构版本 %2；本程序只能读 %3）：请用那个版本打开</translation>
    </message>
    <message>
        <source>%1: unknown fleet schema %2</source>
        <translation>%1：未知的号码表结构版本 %2</translation>
    </message>
    <message>
        <source>free</source>
        <translation>空闲</translation>
    </message>
    <message>
        <source>taken</source>
        <translation>写入中</translation>
    </message>
    <message>
        <source>programmed</source>
        <translation>已写入</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>失败</translation>
    </message>
    <message>
        <source>outcome unknown</source>
        <translation>结果未知</translation>
    </message>
    <message>
        <source>created</source>
        <translation>建立</translation>
    </message>
    <message>
        <source>claimed</source>
        <translation>取用</translation>
    </message>
    <message>
        <source>written</source>
        <translation>写入参数块</translation>
    </message>
    <message>
        <source>given back</source>
        <translation>退回</translation>
    </message>
    <message>
        <source>released</source>
        <translation>释放</translation>
    </message>
    <message>
        <source>block %1: %2</source>
        <translation>参数块 %1：%2</translation>
    </message>
</context>
<context>
    <name>SqliteLedger</name>
    <message>
        <source>stayed locked by another station for %1 s</source>
        <translation>被另一个批量写码锁住了 %1 秒</translation>
    </message>
    <message>
        <source>%1 is not a fleet</source>
        <translation>%1 不是号码表</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>%1 already exists: a fleet never replaces a file</source>
        <translation>%1 已经存在：建立号码表不会替换已有的文件</translation>
    </message>
    <message>
        <source>%1: no such fleet</source>
        <translation>%1：没有这个号码表</translation>
    </message>
</context>
<context>
    <name>Xlsx</name>
    <message>
        <source>%1 cannot be read</source>
        <translation>%1 无法读取</translation>
    </message>
    <message>
        <source>%1 would take %2 MiB, more than the %3 MiB this program reads</source>
        <translation>%1 解压后有 %2 MiB，超过本程序能读的 %3 MiB</translation>
    </message>
    <message>
        <source>%1 cannot be read (its compression is not one this program knows)</source>
        <translation>%1 无法读取（本程序不认识它的压缩方式）</translation>
    </message>
    <message>
        <source>%1 is damaged</source>
        <translation>%1 已损坏</translation>
    </message>
    <message>
        <source>its sheet is not well-formed XML (%1)</source>
        <translation>它的工作表不是格式正确的 XML（%1）</translation>
    </message>
    <message>
        <source>its rows are out of order at row %1</source>
        <translation>它的行在第%1行处顺序错乱</translation>
    </message>
    <message>
        <source>row %1 has a cell out of place (&quot;%2&quot;)</source>
        <translation>第%1行有一个位置不对的单元格（“%2”）</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>save the list from the spreadsheet as .xlsx or as CSV</source>
        <translation>请从电子表格把号码表另存为 .xlsx 或 CSV</translation>
    </message>
    <message>
        <source>not an .xlsx workbook (not a zip archive this program can read)</source>
        <translation>不是 .xlsx 工作簿（不是本程序能读的压缩包）</translation>
    </message>
    <message>
        <source>not an .xlsx workbook (it has no %1)</source>
        <translation>不是 .xlsx 工作簿（里面没有 %1）</translation>
    </message>
    <message>
        <source>the workbook has no sheet</source>
        <translation>工作簿里没有工作表</translation>
    </message>
    <message>
        <source>no sheet &quot;%1&quot;</source>
        <translation>没有工作表“%1”</translation>
    </message>
    <message>
        <source>its sheets are %1</source>
        <translation>它的工作表有：%1</translation>
    </message>
    <message>
        <source>, </source>
        <translation>，</translation>
    </message>
    <message>
        <source>the sheet &quot;%1&quot; is missing from the workbook</source>
        <translation>工作簿里缺少工作表“%1”</translation>
    </message>
    <message>
        <source>sheet &quot;%1&quot;: %2</source>
        <translation>工作表“%1”：%2</translation>
    </message>
    <message>
        <source>no temporary folder for the workbook: %1</source>
        <translation>无法为工作簿建立临时文件夹：%1</translation>
    </message>
    <message>
        <source>the workbook could not be started</source>
        <translation>无法开始建立工作簿</translation>
    </message>
    <message>
        <source>the workbook could not be made: %1</source>
        <translation>无法建立工作簿：%1</translation>
    </message>
    <message>
        <source>the workbook could not be written: %1</source>
        <translation>无法写入工作簿：%1</translation>
    </message>
    <message>
        <source>the workbook written could not be read back: %1</source>
        <translation>写好的工作簿读不回来：%1</translation>
    </message>
    <message>
        <source>&quot;%1&quot;</source>
        <translation>“%1”</translation>
    </message>
</context>
</TS>
