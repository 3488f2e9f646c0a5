<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>Arguments</name>
    <message>
        <source>see --help</source>
        <translation>请看 --help</translation>
    </message>
    <message>
        <source>--interval &quot;%1&quot;: whole milliseconds from %2 to %3</source>
        <translation>--interval &quot;%1&quot;：应为 %2 到 %3 的整毫秒数</translation>
    </message>
    <message>
        <source>%1: give the %2 as one argument</source>
        <translation>%1：请把%2作为一个参数给出</translation>
    </message>
    <message>
        <source>%1: --%2 is required</source>
        <translation>%1：必须给出 --%2</translation>
    </message>
    <message>
        <source>%1: unexpected argument &quot;%2&quot;</source>
        <translation>%1：多余的参数 &quot;%2&quot;</translation>
    </message>
    <message>
        <source>%1: --address, --server-port, --phone and --terminal-id need --mode server</source>
        <translation>%1：--address、--server-port、--phone 和 --terminal-id 需要 --mode server</translation>
    </message>
    <message>
        <source>load: --backup and --no-backup exclude each other</source>
        <translation>load：--backup 和 --no-backup 不能同时使用</translation>
    </message>
    <message>
        <source>load: --backup needs a file name</source>
        <translation>load：--backup 需要一个文件名</translation>
    </message>
    <message>
        <source>--set &quot;%1&quot;: give PATH=VALUE, e.g. main.account=1001</source>
        <translation>--set &quot;%1&quot;：请按 PATH=VALUE 给出，例如 main.account=1001</translation>
    </message>
    <message>
        <source>--set gives %1 twice</source>
        <translation>--set 给了两次 %1</translation>
    </message>
    <message>
        <source>station: --encoding is the fleet list&apos;s: give it with --fleet</source>
        <translation>station：--encoding 是号码表的编码：请与 --fleet 一起给出</translation>
    </message>
    <message>
        <source>%1: --encoding &quot;%2&quot;: give gbk or utf-8</source>
        <translation>%1：--encoding &quot;%2&quot;：请给出 gbk 或 utf-8</translation>
    </message>
    <message>
        <source>fleet %1: --%2 is required</source>
        <translation>fleet %1：必须给出 --%2</translation>
    </message>
    <message>
        <source>--server needs a connection URI, postgresql://USER@HOST/DATABASE</source>
        <translation>--server 需要一个连接 URI：postgresql://USER@HOST/DATABASE</translation>
    </message>
    <message>
        <source>%1 holds a password: a command line and the environment are seen by other programs. Leave it out; put it in PGPASSWORD for this command, or in the password file %2</source>
        <translation>%1 中有密码：命令行和环境变量会被其他程序看到。请去掉密码，写在这个命令的 PGPASSWORD 里，或者密码文件 %2 里</translation>
    </message>
    <message>
        <source>%1 is a file here, and %2 names a fleet server: say which is meant, --server URI for the fleet of that name on the server, or an empty %2 for the file</source>
        <translation>%1 是这里的一个文件，而 %2 指定了号码表服务器：请说明用哪一个：--server URI 表示服务器上这个名称的号码表，%2 为空表示这个文件</translation>
    </message>
    <message>
        <source>fleet init: give the server, --server URI</source>
        <translation>fleet init：请用 --server URI 给出服务器</translation>
    </message>
    <message>
        <source>fleet init takes no fleet: it prepares the server</source>
        <translation>fleet init 不用号码表：它准备服务器</translation>
    </message>
    <message>
        <source>fleet add: give the fleet and the list to add</source>
        <translation>fleet add：请给出号码表和要加入的表</translation>
    </message>
    <message>
        <source>fleet %1: give one fleet</source>
        <translation>fleet %1：请给出一个号码表</translation>
    </message>
    <message>
        <source>fleet create: on a server the fleet&apos;s name is FLEET itself; --name is for a fleet file</source>
        <translation>fleet create：服务器上号码表的名称就是 FLEET；--name 只用于号码表文件</translation>
    </message>
    <message>
        <source>fleet create: --from-log needs the station&apos;s log file</source>
        <translation>fleet create：--from-log 需要批量写码的日志文件</translation>
    </message>
    <message>
        <source>fleet release: --row &quot;%1&quot;: give a row number</source>
        <translation>fleet release：--row &quot;%1&quot;：请给出行号</translation>
    </message>
    <message>
        <source>which block? main, apn, gps, url, boot or dealer</source>
        <translation>哪个参数块？main、apn、gps、url、boot 或 dealer</translation>
    </message>
    <message>
        <source>unknown block &quot;%1&quot;: main, apn, gps, url, boot or dealer</source>
        <translation>未知的参数块 &quot;%1&quot;：应为 main、apn、gps、url、boot 或 dealer</translation>
    </message>
    <message>
        <source>fleet: init, create, add, status, export, history or release?</source>
        <translation>fleet：init、create、add、status、export、history 还是 release？</translation>
    </message>
    <message>
        <source>unknown fleet action &quot;%1&quot;: init, create, add, status, export, history or release</source>
        <translation>未知的 fleet 操作 &quot;%1&quot;：应为 init、create、add、status、export、history 或 release</translation>
    </message>
    <message>
        <source>this command takes no arguments</source>
        <translation>这个命令不带参数</translation>
    </message>
    <message>
        <source>read takes one block name</source>
        <translation>read 只带一个参数块名</translation>
    </message>
    <message>
        <source>give one profile file</source>
        <translation>请给出一个配置文件</translation>
    </message>
    <message>
        <source>save writes the profile to a file: give its name (./- for a file named -)</source>
        <translation>save 把配置写入文件：请给出文件名（名为 - 的文件写作 ./-）</translation>
    </message>
    <message>
        <source>station: --log needs a file name</source>
        <translation>station：--log 需要一个文件名</translation>
    </message>
    <message>
        <source>station: --fleet needs a fleet or a list file</source>
        <translation>station：--fleet 需要一个号码表或号码表文件</translation>
    </message>
    <message>
        <source>station: a server holds fleets: give --fleet NAME alone, no profile</source>
        <translation>station：服务器上存的是号码表：只给出 --fleet NAME，不要配置文件</translation>
    </message>
    <message>
        <source>station: --fleet needs --log FILE, the record of the rows taken</source>
        <translation>station：--fleet 需要 --log FILE，用来记录已取用的行</translation>
    </message>
    <message>
        <source>warning: --dealer-file %1 is open to others (mode %2); `chmod 600` keeps the dealer password yours alone</source>
        <translation>警告：--dealer-file %1 其他用户也能读（权限 %2）；`chmod 600` 可以让经销商密码只有你自己能读</translation>
    </message>
    <message>
        <source>--dealer-file %1: give the dealer password alone, on one line</source>
        <translation>--dealer-file %1：文件中只能有经销商密码，写在一行里</translation>
    </message>
    <message>
        <source>--dealer and --dealer-file exclude each other</source>
        <translation>--dealer 和 --dealer-file 不能同时使用</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>没有给出命令</translation>
    </message>
    <message>
        <source>unknown command &quot;%1&quot;</source>
        <translation>未知的命令 &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Usage: %1 [--port %2] [--dealer PASSWORD | --dealer-file FILE] [--interval MS] [--json]
       [--trace] COMMAND ...

Reads and writes a push-to-talk radio&apos;s settings over a serial port, with the same exchanges,
checks and messages as the windows.

Commands:
  ports                       list the serial ports, as the main window does, each with
                              what it is after a tab, e.g. QinHeng CH340 (1a86:7523)
  version                     ask the radio&apos;s firmware version (no login)
  read main|apn|gps|url|boot|dealer
                              read one block and print its values;
                              &quot;read dealer&quot; shows the stored dealer password
  write main --ip A.B.C.D [--account TEXT] --password TEXT [--phone on|off] [--new-dealer TEXT]
  write apn --name TEXT --password TEXT
  write gps --mode off|poc|server [--address TEXT --server-port DIGITS --phone DIGITS
            --terminal-id TEXT]
  write url TEXT
  write boot --line1 TEXT --line2 TEXT
  write dealer --new TEXT     set a new dealer password (log in with --dealer, the old one)
</source>
        <translation>用法：%1 [--port %2] [--dealer PASSWORD | --dealer-file FILE] [--interval MS] [--json]
       [--trace] COMMAND ...

通过串口读取和写入对讲机的参数，交换、检查和提示都与窗口程序相同。

命令：
  ports                       列出串口，与主窗口相同，每个串口后面隔一个制表符写明它是
                              什么，例如 QinHeng CH340 (1a86:7523)
  version                     查询对讲机的固件版本（不登录）
  read main|apn|gps|url|boot|dealer
                              读取一个参数块并打印它的值；
                              &quot;read dealer&quot; 显示对讲机保存的经销商密码
  write main --ip A.B.C.D [--account TEXT] --password TEXT [--phone on|off] [--new-dealer TEXT]
  write apn --name TEXT --password TEXT
  write gps --mode off|poc|server [--address TEXT --server-port DIGITS --phone DIGITS
            --terminal-id TEXT]
  write url TEXT
  write boot --line1 TEXT --line2 TEXT
  write dealer --new TEXT     设置新的经销商密码（用 --dealer 给出的旧密码登录）
</translation>
    </message>
    <message>
        <source>  save FILE                   read every block into a profile file (JSON, UTF-8)
  load [--backup FILE | --no-backup] [--if-differs] FILE
                              write every block the profile holds, each confirmed by reading
                              it back; stops at the first block that fails and names it.
                              First, in the same login, reads every block it will overwrite
                              and saves them as a profile (the backup), and prints its path:
                              by default a new file in %1 named by the time
                              and the port; --backup FILE saves it there instead, --no-backup
                              skips it (new radios on a production line). A backup never
                              replaces another: a name already taken gets &quot;-2&quot;, &quot;-3&quot;, ...;
                              a --backup FILE that is the profile itself (by any name, links
                              too) is refused (exit 2). When the backup cannot be saved,
                              nothing is written to the radio (exit 1).
                              &quot;load BACKUP&quot; puts the old values back.
                              --if-differs: a radio that already holds the profile (found in
                              the same login, before any write) is written nothing, and
                              no backup is saved: &quot;the radio already holds the profile&quot;.
                              --fleet-rows FILE and
                              --held-only are the station&apos;s own, for a fleet list.
                              FILE &quot;-&quot; is standard input (load - &lt; profile.json; a file
                              named &quot;-&quot; is ./-); the same for verify.
  verify FILE                 read the blocks the profile holds and compare them with it,
                              field by field: exit 0 when the radio holds the profile, 7 when
                              it differs, listing each differing field with the profile&apos;s and
                              the radio&apos;s value (&quot;differences&quot; in --json)
  load|verify FILE --set PATH=VALUE ...
                              the profile with one radio&apos;s own values, each field by the path
                              verify prints (main.account=1001, gps.terminalId=T001), checked
                              as the profile&apos;s are; only for blocks the profile holds

</source>
        <translation>  save FILE                   读取全部参数块，保存为配置文件（JSON，UTF-8）
  load [--backup FILE | --no-backup] [--if-differs] FILE
                              写入配置文件中的每个参数块，每块都读回确认；在第一个失败的
                              参数块停止，并指出是哪一块。
                              写入之前，在同一次登录中先读取将被覆盖的每个参数块，保存为
                              配置文件（备份），并打印它的路径：默认是 %1
                              中按时间和串口命名的新文件；--backup FILE 保存到该文件，
                              --no-backup 不备份（生产线上的新对讲机）。备份从不
                              覆盖另一个文件：名字已被占用时加上 &quot;-2&quot;、&quot;-3&quot;……；
                              --backup FILE 就是配置文件本身（任何名字，链接也算）时拒绝
                              （退出状态 2）。备份无法保存时，不向对讲机写入任何内容
                              （退出状态 1）。
                              &quot;load BACKUP&quot; 写回原来的值。
                              --if-differs：对讲机已有此配置（在同一次登录中、写入之前
                              查明）时，不写入任何内容，也不保存备份：“对讲机已有此配置”。
                              --fleet-rows FILE 和
                              --held-only 是批量写码自己用的，用于号码表。
                              FILE 为 &quot;-&quot; 时读取标准输入（load - &lt; profile.json；名为 &quot;-&quot;
                              的文件写作 ./-）；verify 也一样。
  verify FILE                 读取配置文件中的参数块，逐个字段与配置文件比较：对讲机已有
                              此配置时退出状态为 0，不同时为 7，并列出每个不同的字段，以及
                              它在配置文件和对讲机中的值（--json 中为 &quot;differences&quot;）
  load|verify FILE --set PATH=VALUE ...
                              配置文件加上一台对讲机自己的值，每个字段用 verify 打印的路径
                              指定（main.account=1001，gps.terminalId=T001），检查方式与
                              配置文件相同；只能用于配置文件中有的参数块

</translation>
    </message>
    <message>
        <source>  station FILE [--no-backup] [--log FILE] [--fleet LIST.csv]
                              a programming station, until Ctrl+C: on each port, waits for
                              a radio to answer the version query (about once a second),
                              loads FILE into it (with the backup, unless --no-backup), then
                              verifies it, and prints one line: time, port, version answer,
                              result, duration; a failure names the step, the block and the
                              exit status&apos;s meaning, and rings the bell. Then waits for the
                              radio to go (no answer, or the port gone) before the next one,
                              so no radio is programmed twice. --port (repeatable) names the
                              ports; without it, every serial port that appears while it
                              runs (ports there at the start are left alone). --log appends
                              one JSON line per radio (time, port, version, profile path and
                              SHA-256, result, exit status, blocks written, backup). --json
                              prints JSON lines instead.
%1
                              profile is read and checked once, at the start. The children
                              get the dealer password in their environment, never in their
                              arguments. A radio counts as gone once it missed polls for 3 s
                              or its port went; a radio that already holds the profile is
                              written nothing.
  station FILE --fleet LIST.csv --log FILE [--encoding gbk|utf-8]
                              one row of the list per radio: its first row names profile
                              fields (main.account, main.password, gps.terminalId, ...), each
                              further row gives one radio&apos;s values (CSV from a spreadsheet:
                              UTF-8, UTF-16 with a byte-order mark, or GBK; separated by
                              commas, semicolons or tabs, as the header shows; or the first
                              sheet of an .xlsx workbook). A list without a byte-order mark
                              whose text reads both as UTF-8 and as GBK is refused unless
                              --encoding says which it is; so is Windows-1252 text. Blanks
                              around values are dropped; numbers a spreadsheet mangled
                              (1.38001E+10, 1001.0, IDs that lost their leading zeros,
                              number cells of a workbook that are not whole numbers of at
                              most 15 digits) are refused in columns of accounts, terminal
                              IDs and digits. A list file is at most 64 MiB (100,000 rows of
                              four fields take about 4 MB). Every value is checked before any
                              port is used.
                              A row is recorded in the log before the radio&apos;s first write; a
                              station started again on the same log goes on after the rows
                              taken; the log is locked while a station uses it. A radio that
                              holds a row&apos;s account is that row&apos;s radio: &quot;already programmed
                              as row N&quot;, or completed with that row. Beside the log, NAME-
                              delivery.csv lists row, account, terminal ID, port, version
                              answer, time and result (no passwords).
  station --fleet FLEET [--no-backup] [--log FILE]
                              the station on a fleet file (see fleet create), with the
                              profile it holds: each radio&apos;s row is claimed in the fleet, in
                              one transaction committed before the radio&apos;s first write, so
                              any number of stations share one fleet and no row goes to two
                              radios; every result is recorded there (the log stays the
                              station&apos;s own record). Rows whose station stopped while loading
                              them are named at the start and held until released
</source>
        <translation>  station FILE [--no-backup] [--log FILE] [--fleet LIST.csv]
                              批量写码，直到按 Ctrl+C：在每个串口上等待对讲机回答版本查询
                              （约每秒一次），把 FILE 写入对讲机（先备份，除非给出
                              --no-backup），再校验，并打印一行：时间、串口、版本回答、
                              结果、用时；失败时指出哪一步、哪个参数块和退出状态的含义，
                              并响铃。然后等这台对讲机取下（不再回答，或者串口消失），再
                              写下一台，所以没有对讲机会被写两次。--port（可以给多次）
                              指定串口；不给时，使用运行中新出现的每个串口（开始时已有的
                              串口不动）。--log 每台对讲机追加一行 JSON（时间、串口、版本、
                              配置文件路径和 SHA-256、结果、退出状态、已写入的参数块、
                              备份）。--json 改为打印 JSON 行。
%1
                              配置文件只在开始时读取并检查一次。子进程从环境变量得到经销商
                              密码，从不放在命令参数里。一台对讲机连续 3 秒没有回答查询，或
                              者它的串口消失，就算已取下；已有此配置的对讲机不写入任何内容。
  station FILE --fleet LIST.csv --log FILE [--encoding gbk|utf-8]
                              号码表的每一行对应一台对讲机：第一行是配置文件的字段名
                              （main.account、main.password、gps.terminalId……），以后
                              每一行是一台对讲机的值（电子表格导出的 CSV：UTF-8、带字节
                              顺序标记的 UTF-16，或者 GBK；按表头用逗号、分号或制表符分隔；
                              或者 .xlsx 工作簿的第一个工作表）。没有字节顺序标记、既能按
                              UTF-8 也能按 GBK 读的号码表会被拒绝，除非用 --encoding 指明；
                              Windows-1252 文本也一样。值两边的空白会去掉；在账号、终端ID
                              和数字列中，被电子表格改坏的数字（1.38001E+10、1001.0、丢了
                              前导零的 ID、工作簿中不是最多 15 位整数的数字单元格）会被
                              拒绝。号码表文件最大 64 MiB（四个字段的 100,000 行约 4 MB）。
                              在使用任何串口之前检查每个值。
                              对讲机第一次写入之前，这一行先记入日志；在同一个日志上重新
                              启动的批量写码从已取用的行之后继续；批量写码使用日志时会锁住
                              它。一台对讲机里已有某一行的账号，它就是这一行的对讲机：
                              “已经按第N行写过”，或者按那一行完成。日志旁边的 NAME-
                              delivery.csv 列出行号、账号、终端ID、串口、版本回答、时间和
                              结果（不含密码）。
  station --fleet FLEET [--no-backup] [--log FILE]
                              在号码表文件（见 fleet create）上批量写码，使用其中的配置：
                              每台对讲机的行在号码表中领取，在对讲机第一次写入之前提交为
                              一个事务，所以任意多个批量写码可以共用一个号码表，没有一行会
                              给两台对讲机；每个结果都记在号码表里（日志仍是批量写码自己的
                              记录）。批量写码在写入时停止的行会在开始时列出，并一直保留，
                              直到释放

</translation>
    </message>
    <message>
        <source>  fleet create FLEET --list LIST.csv|LIST.xlsx --profile PROFILE [--name NAME]
              [--encoding gbk|utf-8] [--sheet NAME] [--from-log LOG]
                              makes FLEET, a new file (never one that is there, readable by
                              its owner only), holding the profile (its bytes and SHA-256),
                              every row of the list, checked as the station checks a list
                              (a refusal names the line and the column), and the fleet&apos;s name
                              (default: FLEET&apos;s name). The list is read here only: editing it
                              later changes nothing. A row is one radio: no account or
                              terminal ID twice. A workbook&apos;s first sheet is read, or the one
                              --sheet names. --profile - reads the profile from standard
                              input. --from-log carries over what a station on the list
                              (station PROFILE --fleet LIST --log LOG) did: its rows
                              programmed, failed, or of unknown outcome (taken, no result);
                              a log of another list is refused
  fleet add FLEET MORE.csv|MORE.xlsx [--encoding gbk|utf-8] [--sheet NAME]
                              adds MORE&apos;s rows after the last, checked alike and against the
                              whole fleet; all or none. --encoding and --sheet as for fleet
                              create
  fleet status FLEET          rows free, taken, programmed, failed and of unknown outcome (a
                              station stopped while loading them), by station and port, and
                              radios a minute; each row of unknown outcome is named, and stays
                              held until released
  fleet export FLEET -o|--output DELIVERY.csv|DELIVERY.xlsx
                              the delivery list: row, account, terminal ID, port, version
                              answer, time and result of every row handed out (UTF-8 with a
                              byte-order mark, or a workbook whose accounts and IDs are text
                              cells; no passwords), written whole or not at all. It
                              replaces only an earlier delivery list, never the fleet, a list
                              or any other file
  fleet history FLEET --account ACCOUNT
                              every step of that account&apos;s row: claimed (station, port,
                              version answer), written, programmed, failed, given back,
                              released
  fleet release FLEET --row N frees a failed row, or one of unknown outcome, once its radio
                              has been checked
  fleet init --server URI     prepares a database on a fleet server: makes the fleets&apos; tables,
                              or brings them up to this version&apos;s; a database of a newer
                              version is refused, never changed. Once, by the server&apos;s operator
  ... --fleet NAME --server URI
                              every fleet command and station --fleet take a fleet on a
                              database server in place of a fleet file: NAME is the fleet&apos;s
                              name there (several fleets share one database), and URI
                              (%1, or
                              PTTPROG_SERVER) says where. Claims are committed on the server
                              before each radio&apos;s first write, naming the machine, station
                              and port, so stations on any number of PCs share one fleet.
                              The connection follows the server client&apos;s own settings: its
                              service file, PGSERVICE, PGSSLMODE, ... A URI holding a password
                              is refused: give it in PGPASSWORD or the password file
                              %2. The children of a
                              station never see it%3

</source>
        <translation>  fleet create FLEET --list LIST.csv|LIST.xlsx --profile PROFILE [--name NAME]
              [--encoding gbk|utf-8] [--sheet NAME] [--from-log LOG]
                              新建号码表文件 FLEET（从不使用已有的文件，只有所有者能读），
                              其中有配置文件（它的字节和 SHA-256）、号码表的每一行（检查
                              方式与批量写码检查号码表相同，拒绝时指出行和列），以及号码表
                              的名称（默认为 FLEET 的名字）。号码表只在这里读取：以后再改
                              它不会有影响。一行就是一台对讲机：账号和终端ID都不能重复。
                              读取工作簿的第一个工作表，或者 --sheet 指定的那个。
                              --profile - 从标准输入读取配置文件。--from-log 接上在这个
                              号码表上批量写码（station PROFILE --fleet LIST --log LOG）
                              已做的事：已写好、失败或结果未知（已取用，没有结果）的行；
                              别的号码表的日志会被拒绝
  fleet add FLEET MORE.csv|MORE.xlsx [--encoding gbk|utf-8] [--sheet NAME]
                              把 MORE 的行加在最后一行之后，同样检查，并与整个号码表比较；
                              全部加入或者一行都不加。--encoding 和 --sheet 与 fleet
                              create 相同
  fleet status FLEET          空闲、已取用、已写好、失败和结果未知（批量写码在写入时停止）
                              的行数，按批量写码和串口列出，以及每分钟写好的对讲机数；列出
                              每个结果未知的行，这些行一直保留，直到释放
  fleet export FLEET -o|--output DELIVERY.csv|DELIVERY.xlsx
                              交付清单：每个已分配的行的行号、账号、终端ID、串口、版本
                              回答、时间和结果（带字节顺序标记的 UTF-8，或者账号和 ID 为
                              文本单元格的工作簿；不含密码），要么完整写入，要么不写。
                              它只替换以前的交付清单，从不替换号码表文件、号码表或其他
                              文件
  fleet history FLEET --account ACCOUNT
                              这个账号的行的每一步：领取（批量写码、串口、版本回答）、
                              已写入、已写好、失败、退回、释放
  fleet release FLEET --row N 对讲机检查过以后，释放一个失败或结果未知的行
  fleet init --server URI     准备号码表服务器上的数据库：建立号码表的数据表，或者升级到
                              这个版本的；更新版本的数据库会被拒绝，从不改动。由服务器的
                              管理员执行一次
  ... --fleet NAME --server URI
                              每个 fleet 命令和 station --fleet 都可以使用数据库服务器上的
                              号码表代替号码表文件：NAME 是它在那里的名称（多个号码表共用
                              一个数据库），URI
                              （%1，或者
                              PTTPROG_SERVER）指明服务器。领取在每台对讲机第一次写入之前
                              提交到服务器，记下电脑、批量写码和串口，所以任意多台电脑上的
                              批量写码可以共用一个号码表。
                              连接遵循服务器客户端自己的设置：它的服务文件、PGSERVICE、
                              PGSSLMODE……含有密码的 URI 会被拒绝：请把密码写在
                              PGPASSWORD 或者密码文件
                              %2 中。批量写码的
                              子进程从不会看到它%3

</translation>
    </message>
    <message>
        <source>save, load and verify log in once and run every block in that one login. A block that must be
retried starts the next attempt, at the next baud rate, at that block; blocks already done are
not written again.

The boot lines and the GPS server share the radio&apos;s memory from 0x0080, so a profile holds only
the one the radio uses: in GPS mode &quot;server&quot; the GPS server, and the boot lines are left out; in
any other mode the boot lines, and the GPS block holds the mode alone, unless the boot lines hold
nothing usable and the GPS server does (a server kept unused): then the GPS block keeps the
server beside its mode, and a load writes it. save also leaves out a
block the radio holds no usable value for (an erased radio, say), and says so. load refuses a
profile that holds both the boot lines and a GPS server, and reads only a regular file of at most
1 MiB. A key given twice in a profile, or an unknown key, is refused.

</source>
        <translation>save、load 和 verify 只登录一次，在这一次登录中处理每个参数块。需要重试的参数块从这个
参数块开始下一次尝试，使用下一个波特率；已完成的参数块不再写入。

开机信息和 GPS 服务器共用对讲机从 0x0080 开始的存储，所以配置文件只保存对讲机使用的
那个：GPS 模式为 &quot;server&quot; 时保存 GPS 服务器，不保存开机信息；其他模式时保存开机信息，
GPS 参数块只保存模式，除非开机信息没有可用的内容而 GPS 服务器有（保留未用的服务器）：
这时 GPS 参数块在模式之外还保存服务器，load 会写入它。save 也不保存对讲机中没有可用值
的参数块（例如已擦除的对讲机），并会说明。load 拒绝同时含有开机信息和 GPS 服务器的配置
文件，只读取最大 1 MiB 的普通文件。配置文件中重复的键或者未知的键会被拒绝。

</translation>
    </message>
    <message>
        <source>Options:
%1
  --dealer PASSWORD           dealer password to log in with (default 470258). Every user
                              of the machine can read a process&apos;s arguments: prefer
                              --dealer-file or PTTPROG_DEALER
  --dealer-file FILE          read the dealer password from the first line of FILE
  --interval MS               receive interval: a reply is handed over once the line has been
                              quiet this long, 5 to 1000 ms (default 20). The exchange takes a
                              reply as soon as it has its full length, so a short interval only
                              saves waiting; a reply arriving in pieces is still joined.
                              --interval 100 gives the windows&apos; timing, for a radio that needs it
  --json                      print one JSON object: &quot;ok&quot;, &quot;exitCode&quot;, &quot;message&quot;, the values
  --trace                     every byte sent and received on stderr, as time-stamped hex;
                              passwords (the account&apos;s, the dealer&apos;s, the APN&apos;s) are
                              masked (each byte 2A, &quot;*&quot;) in logins, writes and replies
  --version                   print this program&apos;s version
  -h, --help                  this text

</source>
        <translation>选项：
%1
  --dealer PASSWORD           登录用的经销商密码（默认 470258）。电脑上的每个用户都能看到
                              进程的参数：最好用 --dealer-file 或者 PTTPROG_DEALER
  --dealer-file FILE          从 FILE 的第一行读取经销商密码
  --interval MS               接收间隔：线路安静这么久之后交出回答，5 到 1000 毫秒（默认
                              20）。回答长度一够就会被接收，所以短的间隔只是少等；分几段
                              到达的回答仍会被拼起来。
                              --interval 100 与窗口程序的时序相同，用于需要它的对讲机
  --json                      打印一个 JSON 对象：&quot;ok&quot;、&quot;exitCode&quot;、&quot;message&quot; 和各个值
  --trace                     在标准错误上打印收发的每个字节，为带时间的十六进制；登录、
                              写入和回答中的密码（账号的、经销商的、APN 的）被遮盖（每个
                              字节为 2A，&quot;*&quot;）
  --version                   打印本程序的版本
  -h, --help                  本说明

</translation>
    </message>
    <message>
        <source>Environment:
  PTTPROG_DEALER              the dealer password, when neither --dealer nor --dealer-file
                              is given
  PTTPROG_SERVER              the fleet server, when no --server is given (with fleet and
                              station --fleet NAME); never with a password in it
%1
Texts are given in UTF-8 and written to the radio in GBK. Input that a window would refuse is
refused before the port is opened. What a radio sends is printed with control characters
escaped (&quot;\x1b&quot;).
%2

</source>
        <translation>环境变量：
  PTTPROG_DEALER              经销商密码，在没有给出 --dealer 或 --dealer-file 时使用
  PTTPROG_SERVER              号码表服务器，在没有给出 --server 时使用（用于 fleet 和
                              station --fleet NAME）；其中不能有密码
%1
文本以 UTF-8 给出，以 GBK 写入对讲机。窗口程序会拒绝的输入，在打开串口之前就被拒绝。
对讲机发来的内容打印时，控制字符被转义（&quot;\x1b&quot;）。
%2

</translation>
    </message>
    <message>
        <source>Exit status:
  0    success
  1    the profile file (save) or the backup (load) could not be written; a load then
       wrote nothing; station: its log could not be written; or standard output or
       error could not be written (a closed pipe, a full disk): the exchange was
       finished first
  2    bad arguments or refused input; nothing was sent
  3    the radio refused the dealer password
  4    no answer from the radio after all attempts
  5    the block could not be written or read (after the attempts), also when the last
       login went unheard after the radio had logged in on an earlier attempt
  6    the port could not be used (in use, missing, not a serial device, hung up during
       the exchange, not permitted, or this process&apos;s own terminal)
  7    verify: the radio does not hold the profile
  8    station: at least one radio failed (each one&apos;s own status is in its line)
       fleet: 1 also when the fleet could not be written, 2 for a refused row or file
%1
       read-back) before the exchange stops, so the radio holds whole blocks only; the
       port is closed first. station: a stop by one of them is the normal end, with 0,
       1 or 8
</source>
        <translation>退出状态：
  0    成功
  1    配置文件（save）或备份（load）无法写入，这时 load 不写入任何内容；station：
       日志无法写入；或者标准输出或标准错误无法写入（管道已关闭、磁盘已满）：交换
       已先完成
  2    参数错误或输入被拒绝；没有发送任何内容
  3    对讲机拒绝了经销商密码
  4    尝试全部用完，对讲机没有回答
  5    参数块无法写入或读取（尝试全部用完），包括对讲机在前一次尝试中登录过，而最后
       一次登录没有回答
  6    串口不能使用（被占用、找不到、不是串口设备、交换中挂断、没有权限，或者是本进程
       自己的终端）
  7    verify：对讲机没有此配置
  8    station：至少一台对讲机失败（每台的状态在它自己的那一行中）
       fleet：号码表无法写入时也为 1，号码表的行或文件被拒绝时为 2
%1
       回读）再停止交换，所以对讲机中只有完整的参数块；串口先关闭。station：被这些
       信号停止是正常结束，退出状态为 0、1 或 8
</translation>
    </message>
</context>
<context>
    <name>BlockLabel</name>
    <message>
        <source>main</source>
        <translation>主参数</translation>
    </message>
    <message>
        <source>apn</source>
        <translation>APN设置</translation>
    </message>
    <message>
        <source>gps</source>
        <translation>GPS设置</translation>
    </message>
    <message>
        <source>url</source>
        <translation>URL设置</translation>
    </message>
    <message>
        <source>boot</source>
        <translation>开机信息</translation>
    </message>
    <message>
        <source>dealer</source>
        <translation>经销商密码</translation>
    </message>
</context>
<context>
    <name>Blocks</name>
    <message>
        <source>%1: &quot;%2&quot; holds no text</source>
        <translation>%1：%2不是文本</translation>
    </message>
    <message>
        <source>the server IP address is empty</source>
        <translation>服务器IP为空</translation>
    </message>
    <message>
        <source>malformed IP address &quot;%1&quot;: four numbers 0 to 255 separated by dots</source>
        <translation>IP地址 &quot;%1&quot; 格式不对：应为用点分隔的四个 0 到 255 的数</translation>
    </message>
    <message>
        <source>%1 in the IP address %2</source>
        <translation>IP地址 %2 中的 %1</translation>
    </message>
    <message>
        <source>the password is empty</source>
        <translation>密码为空</translation>
    </message>
    <message>
        <source>unknown telephone flag &quot;%1&quot;: on or off</source>
        <translation>未知的电话设置 &quot;%1&quot;：应为 on 或 off</translation>
    </message>
    <message>
        <source>the new dealer password is empty</source>
        <translation>经销商新密码为空</translation>
    </message>
    <message>
        <source>unknown GPS mode &quot;%1&quot;: off, poc or server</source>
        <translation>未知的GPS模式 &quot;%1&quot;：应为 off、poc 或 server</translation>
    </message>
    <message>
        <source>GPS server port &quot;%1&quot; must be digits</source>
        <translation>GPS服务器端口 &quot;%1&quot; 只能是数字</translation>
    </message>
    <message>
        <source>terminal phone number &quot;%1&quot; must be digits</source>
        <translation>终端手机号 &quot;%1&quot; 只能是数字</translation>
    </message>
    <message>
        <source>GPS mode server needs --address and --server-port</source>
        <translation>GPS模式为第三方服务器时需要 --address 和 --server-port</translation>
    </message>
    <message>
        <source>the URL is empty</source>
        <translation>URL为空</translation>
    </message>
    <message>
        <source>%1.%2</source>
        <comment>a field with its block</comment>
        <translation>%1的%2</translation>
    </message>
    <message>
        <source>unknown block</source>
        <translation>未知的参数块</translation>
    </message>
    <message>
        <source>profile block %1</source>
        <translation>配置文件的%1</translation>
    </message>
</context>
<context>
    <name>FieldLabel</name>
    <message>
        <source>ip</source>
        <comment>main</comment>
        <translation>服务器IP</translation>
    </message>
    <message>
        <source>account</source>
        <comment>main</comment>
        <translation>账号</translation>
    </message>
    <message>
        <source>password</source>
        <comment>main</comment>
        <translation>密码</translation>
    </message>
    <message>
        <source>phone</source>
        <comment>main</comment>
        <translation>电话</translation>
    </message>
    <message>
        <source>name</source>
        <comment>apn</comment>
        <translation>APN名称</translation>
    </message>
    <message>
        <source>password</source>
        <comment>apn</comment>
        <translation>APN密码</translation>
    </message>
    <message>
        <source>mode</source>
        <comment>gps</comment>
        <translation>GPS模式</translation>
    </message>
    <message>
        <source>address</source>
        <comment>gps</comment>
        <translation>GPS服务器地址</translation>
    </message>
    <message>
        <source>serverPort</source>
        <comment>gps</comment>
        <translation>GPS服务器端口</translation>
    </message>
    <message>
        <source>phone</source>
        <comment>gps</comment>
        <translation>终端手机号</translation>
    </message>
    <message>
        <source>terminalId</source>
        <comment>gps</comment>
        <translation>终端ID</translation>
    </message>
    <message>
        <source>url</source>
        <comment>url</comment>
        <translation>URL</translation>
    </message>
    <message>
        <source>line1</source>
        <comment>boot</comment>
        <translation>开机信息1</translation>
    </message>
    <message>
        <source>line2</source>
        <comment>boot</comment>
        <translation>开机信息2</translation>
    </message>
    <message>
        <source>password</source>
        <comment>dealer</comment>
        <translation>经销商密码</translation>
    </message>
</context>
<context>
    <name>Files</name>
    <message>
        <source>password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>%1 %2: %3</source>
        <translation>%1 %2：%3</translation>
    </message>
    <message>
        <source>a directory</source>
        <translation>文件夹</translation>
    </message>
    <message>
        <source>a pipe</source>
        <translation>管道</translation>
    </message>
    <message>
        <source>a device</source>
        <translation>设备</translation>
    </message>
    <message>
        <source>a socket</source>
        <translation>套接字</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>不是普通文件</translation>
    </message>
    <message>
        <source>cannot read the %1 file</source>
        <translation>无法读取%1文件</translation>
    </message>
    <message>
        <source>%1 %2: it is %3, not a regular file</source>
        <translation>%1 %2：它是%3，不是普通文件</translation>
    </message>
    <message>
        <source>%1 %2: it holds over %3 bytes, more than any %4</source>
        <translation>%1 %2：超过 %3 字节，%4不会这么大</translation>
    </message>
    <message>
        <source>cannot write the %1</source>
        <translation>无法写入%1</translation>
    </message>
    <message>
        <source>cannot write the file</source>
        <translation>无法写入文件</translation>
    </message>
    <message>
        <source>it is %1, not a regular file</source>
        <translation>它是%1，不是普通文件</translation>
    </message>
    <message>
        <source>profile file</source>
        <translation>配置文件</translation>
    </message>
    <message>
        <source>profile</source>
        <translation>配置</translation>
    </message>
    <message>
        <source>%1 %2: it holds over %3 bytes</source>
        <translation>%1 %2：超过 %3 字节</translation>
    </message>
    <message>
        <source>cannot read the %1</source>
        <translation>无法读取%1</translation>
    </message>
    <message>
        <source>from standard input</source>
        <translation>（标准输入）</translation>
    </message>
    <message>
        <source>%1 %2: it is a terminal; give it a file (%3 &lt; FILE) or its name</source>
        <translation>%1 %2：它是终端；请用文件输入（%3 &lt; FILE），或者给出文件名</translation>
    </message>
    <message>
        <source>cannot write the file %1: every name up to -%2 is taken</source>
        <translation>无法写入文件 %1：直到 -%2 的名字都已被占用</translation>
    </message>
    <message>
        <source>%1 %2: it is a directory, not a regular file</source>
        <translation>%1 %2：它是文件夹，不是普通文件</translation>
    </message>
    <message>
        <source>%1 %2: it is a device, not a regular file</source>
        <translation>%1 %2：它是设备，不是普通文件</translation>
    </message>
    <message>
        <source>cannot open the log file</source>
        <translation>无法打开日志文件</translation>
    </message>
    <message>
        <source>cannot append to the log file</source>
        <translation>无法追加到日志文件</translation>
    </message>
    <message>
        <source>No such file or directory</source>
        <translation>文件或文件夹不存在</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>没有权限</translation>
    </message>
    <message>
        <source>Operation not permitted</source>
        <translation>不允许的操作</translation>
    </message>
    <message>
        <source>Is a directory</source>
        <translation>是文件夹</translation>
    </message>
    <message>
        <source>Not a directory</source>
        <translation>不是文件夹</translation>
    </message>
    <message>
        <source>No space left on device</source>
        <translation>磁盘空间已满</translation>
    </message>
    <message>
        <source>Read-only file system</source>
        <translation>文件系统只读</translation>
    </message>
    <message>
        <source>File too large</source>
        <translation>文件太大</translation>
    </message>
    <message>
        <source>Input/output error</source>
        <translation>输入输出错误</translation>
    </message>
    <message>
        <source>Device or resource busy</source>
        <translation>设备或资源正忙</translation>
    </message>
</context>
<context>
    <name>HelpWords</name>
    <message>
        <source>  --port PATH                 serial port (default: the first listed port); a name with a
                              slash is a path as given, a bare name is looked for under /dev;
                              station takes it more than once</source>
        <translation>  --port PATH                 串口（默认：列出的第一个串口）；带斜杠的名字是原样的路径，
                              不带斜杠的名字在 /dev 下查找；station 可以给多次</translation>
    </message>
    <message>
        <source>$XDG_DATA_HOME/pttprog/backups/
                              (~/.local/share/pttprog/backups/ without it)</source>
        <translation>$XDG_DATA_HOME/pttprog/backups/
                              （没有它时为 ~/.local/share/pttprog/backups/）</translation>
    </message>
    <message>
        <source>  XDG_DATA_HOME               where the backup folder goes (an absolute path; else
                              ~/.local/share; without HOME, the home folder of the user)
</source>
        <translation>  XDG_DATA_HOME               备份文件夹所在的位置（绝对路径；没有它时为 ~/.local/share；
                              没有 HOME 时为用户的主文件夹）
</translation>
    </message>
    <message>
        <source>                              Ctrl+C (or SIGTERM, SIGHUP) lets the radios in progress finish
                              and report, then prints the summary (programmed, failed). The</source>
        <translation>                              Ctrl+C（或者 SIGTERM、SIGHUP）让正在写的对讲机写完并报告，
                              然后打印汇总（成功、失败）。</translation>
    </message>
    <message>
        <source>Profiles, backups and logs hold passwords: new ones are made readable by their owner only
(0600), and the backup folder for the owner only (0700).</source>
        <translation>配置文件、备份和日志中有密码：新建的文件只有所有者能读（0600），备份文件夹只有所有者
能打开（0700）。</translation>
    </message>
    <message>
        <source>  129  hung up (SIGHUP: the terminal or SSH session closed)
  130  interrupted (Ctrl+C, SIGINT)
  143  stopped (SIGTERM)
       On each of these three, a block that has begun writing is finished (with its</source>
        <translation>  129  挂断（SIGHUP：终端或 SSH 会话已关闭）
  130  中断（Ctrl+C，SIGINT）
  143  停止（SIGTERM）
       出现这三种情况时，已开始写入的参数块会先写完（包括它的</translation>
    </message>
    <message>
        <source>(~/.pgpass, readable by its owner only)</source>
        <translation>（~/.pgpass，只有所有者能读）</translation>
    </message>
    <message>
        <source>  --port COMn                 serial port (default: the first listed port), e.g. COM5;
                              com5, COM5: and \\.\COM5 name the same port; station takes
                              it more than once</source>
        <translation>  --port COMn                 串口（默认：列出的第一个串口），例如 COM5；com5、COM5: 和
                              \\.\COM5 是同一个串口；station 可以给多次</translation>
    </message>
    <message>
        <source>%LOCALAPPDATA%\pttprog\backups\
                             </source>
        <translation>%LOCALAPPDATA%\pttprog\backups\</translation>
    </message>
    <message>
        <source>                              Ctrl+C (or Ctrl+Break, or closing the console window) lets
                              the radios in progress finish and report, then prints the
                              summary (programmed, failed). The</source>
        <translation>                              Ctrl+C（或者 Ctrl+Break，或者关闭控制台窗口）让正在写的
                              对讲机写完并报告，然后打印汇总（成功、失败）。</translation>
    </message>
    <message>
        <source>Profiles, backups and logs hold passwords: keep them in your own folders, which other
users of the PC cannot open; backups go to your own %LOCALAPPDATA%.</source>
        <translation>配置文件、备份和日志中有密码：请把它们放在自己的文件夹里，电脑上的其他用户打不开；
备份保存在你自己的 %LOCALAPPDATA% 中。</translation>
    </message>
    <message>
        <source>  130  interrupted (Ctrl+C, Ctrl+Break)
  143  stopped (the console window closed, a logoff or a shutdown)
       On each of these two, a block that has begun writing is finished (with its</source>
        <translation>  130  中断（Ctrl+C，Ctrl+Break）
  143  停止（关闭控制台窗口、注销或关机）
       出现这两种情况时，已开始写入的参数块会先写完（包括它的</translation>
    </message>
    <message>
        <source>.
                              This build speaks to the server without TLS: a URI or
                              PGSSLMODE asking for it (sslmode=require, verify-ca,
                              verify-full) is refused, never made plain</source>
        <translation>。
                              这个版本与服务器通信不使用 TLS：要求 TLS 的 URI 或
                              PGSSLMODE（sslmode=require、verify-ca、verify-full）会被
                              拒绝，从不改为明文连接</translation>
    </message>
</context>
<context>
    <name>Operation</name>
    <message>
        <source>save</source>
        <translation>保存配置</translation>
    </message>
    <message>
        <source>load</source>
        <translation>写入配置</translation>
    </message>
    <message>
        <source>verify</source>
        <translation>校验</translation>
    </message>
    <message>
        <source>backup</source>
        <translation>备份</translation>
    </message>
</context>
<context>
    <name>Profile</name>
    <message>
        <source>not a usable profile: %1</source>
        <translation>配置文件不能使用：%1</translation>
    </message>
    <message>
        <source>block &quot;%1&quot; is not an object</source>
        <translation>参数块 &quot;%1&quot; 不是对象</translation>
    </message>
    <message>
        <source>block &quot;%1&quot; has no value &quot;%2&quot;</source>
        <translation>参数块 &quot;%1&quot; 没有值 &quot;%2&quot;</translation>
    </message>
    <message>
        <source>block &quot;%1&quot; lacks &quot;%2&quot;</source>
        <translation>参数块 &quot;%1&quot; 缺少 &quot;%2&quot;</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1（%2）</translation>
    </message>
    <message>
        <source>its memory holds the GPS server (GPS mode server)</source>
        <translation>这段存储保存的是GPS服务器（GPS模式为第三方服务器）</translation>
    </message>
    <message>
        <source>its memory holds a GPS server the radio keeps unused (the boot lines hold nothing usable)</source>
        <translation>这段存储保存的是对讲机未使用的GPS服务器（开机信息没有可用的内容）</translation>
    </message>
    <message>
        <source>the radio holds no usable value: %1</source>
        <translation>对讲机中没有可用的值：%1</translation>
    </message>
    <message>
        <source>unknown field &quot;%1&quot;</source>
        <translation>未知的字段 &quot;%1&quot;</translation>
    </message>
    <message>
        <source>a field is named by its block and name, as verify prints it, e.g. main.account</source>
        <translation>字段用参数块和名字指定，与 verify 打印的相同，例如 main.account</translation>
    </message>
    <message>
        <source>the profile holds no block &quot;%1&quot; for &quot;%2&quot;</source>
        <translation>配置文件中没有 &quot;%2&quot; 所在的%1</translation>
    </message>
    <message>
        <source>a value is given only for a block the profile writes, so that a radio never gets half a block</source>
        <translation>只能给配置文件要写入的参数块指定值，这样对讲机不会只写入半个参数块</translation>
    </message>
    <message>
        <source>%1 is not written in GPS mode &quot;%2&quot;</source>
        <translation>GPS模式为 &quot;%2&quot; 时不写入%1</translation>
    </message>
    <message>
        <source>the radio keeps a GPS server, phone and terminal ID in mode server only</source>
        <translation>对讲机只在GPS模式为第三方服务器时保存GPS服务器、终端手机号和终端ID</translation>
    </message>
    <message>
        <source>%1 at offset %2</source>
        <translation>%1（位置 %2）</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is given twice</source>
        <translation>&quot;%1&quot; 给了两次</translation>
    </message>
    <message>
        <source>unknown key &quot;%1&quot;</source>
        <translation>未知的键 &quot;%1&quot;</translation>
    </message>
    <message>
        <source>&quot;format&quot; is not &quot;%1&quot;</source>
        <translation>&quot;format&quot; 不是 &quot;%1&quot;</translation>
    </message>
    <message>
        <source>&quot;version&quot; must be the number %1, without quotes</source>
        <translation>&quot;version&quot; 必须是数字 %1，不带引号</translation>
    </message>
    <message>
        <source>format version %1; this program reads version %2</source>
        <translation>格式版本为 %1；本程序读取版本 %2</translation>
    </message>
    <message>
        <source>unknown block &quot;%1&quot;</source>
        <translation>未知的参数块 &quot;%1&quot;</translation>
    </message>
    <message>
        <source>it holds no block</source>
        <translation>其中没有参数块</translation>
    </message>
    <message>
        <source>it holds both the boot lines and a GPS server; they share the radio&apos;s memory, so a profile holds only the one the radio uses</source>
        <translation>其中同时有开机信息和GPS服务器；它们共用对讲机的存储，所以配置文件只能有对讲机使用的那个</translation>
    </message>
</context>
<context>
    <name>Runner</name>
    <message>
        <source>interrupted</source>
        <translation>已中断</translation>
    </message>
    <message>
        <source>%1 interrupted at block %2</source>
        <translation>%1在%2处中断</translation>
    </message>
    <message>
        <source>%1 interrupted</source>
        <translation>%1已中断</translation>
    </message>
    <message>
        <source>no serial port: give --port PATH</source>
        <translation>没有串口：请用 --port PATH 给出</translation>
    </message>
    <message>
        <source>the dealer password is empty (%1)</source>
        <translation>经销商密码为空（%1）</translation>
    </message>
    <message>
        <source>in the dealer password (%1)</source>
        <translation>在经销商密码中（%1）</translation>
    </message>
    <message>
        <source>%1 does not exist (not plugged in?)</source>
        <translation>%1 不存在（没有插好？）</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>%1 is a regular file, not a serial device</source>
        <translation>%1 是普通文件，不是串口设备</translation>
    </message>
    <message>
        <source>%1 is a directory, not a serial device</source>
        <translation>%1 是文件夹，不是串口设备</translation>
    </message>
    <message>
        <source>%1 is not a serial device</source>
        <translation>%1 不是串口设备</translation>
    </message>
    <message>
        <source>%1 is not a serial device, or its line hung up</source>
        <translation>%1 不是串口设备，或者线路已挂断</translation>
    </message>
    <message>
        <source>%1 is not a serial line: %2</source>
        <translation>%1 不是串口线路：%2</translation>
    </message>
    <message>
        <source>the radio logged in on an earlier attempt but the block failed each time; at the last attempt it did not answer the login</source>
        <translation>对讲机在前一次尝试中登录过，但参数块每次都失败；最后一次尝试时它没有回答登录</translation>
    </message>
    <message>
        <source>no serial port</source>
        <translation>没有串口</translation>
    </message>
    <message>
        <source>no answer to the version query</source>
        <translation>版本查询没有回答</translation>
    </message>
    <message>
        <source>cannot write the profile file %1</source>
        <translation>无法写入配置文件 %1</translation>
    </message>
    <message>
        <source>%1; nothing was sent</source>
        <translation>%1；没有发送任何内容</translation>
    </message>
    <message>
        <source>save stopped at block %1; no file was written</source>
        <translation>读取在%1处停止；没有写入文件</translation>
    </message>
    <message>
        <source>saved %1
</source>
        <translation>已保存 %1
</translation>
    </message>
    <message>
        <source>--fleet-rows - comes with the profile on standard input</source>
        <translation>--fleet-rows - 要与标准输入上的配置一起给出</translation>
    </message>
    <message>
        <source>give the profile as - too</source>
        <translation>请把配置也给成 -</translation>
    </message>
    <message>
        <source>profile</source>
        <translation>配置</translation>
    </message>
    <message>
        <source>fleet rows</source>
        <translation>号码表行</translation>
    </message>
    <message>
        <source>--set %1: %2</source>
        <translation>--set %1：%2</translation>
    </message>
    <message>
        <source>cannot write the backup file %1 (%2); nothing was written to the radio</source>
        <translation>无法写入备份文件 %1（%2）；没有向对讲机写入任何内容</translation>
    </message>
    <message>
        <source>cannot make the backup folder %1; nothing was written to the radio</source>
        <translation>无法建立备份文件夹 %1；没有向对讲机写入任何内容</translation>
    </message>
    <message>
        <source>%1; nothing was written to the radio</source>
        <translation>%1；没有向对讲机写入任何内容</translation>
    </message>
    <message>
        <source>cannot write the backup file %1</source>
        <translation>无法写入备份文件 %1</translation>
    </message>
    <message>
        <source>backup %1
</source>
        <translation>备份 %1
</translation>
    </message>
    <message>
        <source>%1 holds no rows</source>
        <translation>%1 中没有行</translation>
    </message>
    <message>
        <source>the radio holds the account of row %1 (&quot;%2&quot;); nothing was written</source>
        <translation>对讲机中已有第%1行的账号（&quot;%2&quot;）；没有写入任何内容</translation>
    </message>
    <message>
        <source>the radio holds no account of the list; nothing was written</source>
        <translation>对讲机中没有号码表里的账号；没有写入任何内容</translation>
    </message>
    <message>
        <source>the radio already holds the profile</source>
        <translation>对讲机已有此配置</translation>
    </message>
    <message>
        <source>the backup file %1 is the profile being loaded</source>
        <translation>备份文件 %1 就是要写入的配置文件</translation>
    </message>
    <message>
        <source>give --backup another file; nothing was sent</source>
        <translation>请给 --backup 另一个文件；没有发送任何内容</translation>
    </message>
    <message>
        <source>load stopped at block %1</source>
        <translation>写入在%1处停止</translation>
    </message>
    <message>
        <source>the backup stopped at block %1; nothing was written to the radio</source>
        <translation>备份在%1处停止；没有向对讲机写入任何内容</translation>
    </message>
    <message>
        <source>(unknown)</source>
        <translation>（未知）</translation>
    </message>
    <message>
        <source>verify stopped at block %1</source>
        <translation>校验在%1处停止</translation>
    </message>
    <message>
        <source>%1.%2: profile %3, radio %4
</source>
        <translation>%1.%2：配置文件 %3，对讲机 %4
</translation>
    </message>
    <message>
        <source>the radio holds the profile</source>
        <translation>对讲机已有此配置</translation>
    </message>
    <message>
        <source>the radio differs from the profile in %1 field(s)</source>
        <translation>对讲机与配置文件有 %1 个字段不同</translation>
    </message>
</context>
</TS>
