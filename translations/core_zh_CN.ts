<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>SerialPorts</name>
    <message>
        <source>built-in serial port</source>
        <translation>内置串口</translation>
    </message>
    <message>
        <source>USB serial adapter</source>
        <translation>USB串口适配器</translation>
    </message>
    <message>
        <source>USB serial adapter (%1)</source>
        <translation>USB串口适配器 (%1)</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>多余的参数“%1”。</translation>
    </message>
    <message>
        <source>usage: pttprog [--port PATH]... [--trace FILE] [--station] [--version]</source>
        <translation>用法：pttprog [--port 串口路径]... [--trace 文件] [--station] [--version]</translation>
    </message>
</context>
<context>
    <name>Trace</name>
    <message>
        <source>cannot write the trace file %1: %2</source>
        <translation>无法写入跟踪文件 %1：%2</translation>
    </message>
    <message>
        <source>cannot name a new trace file in %1</source>
        <translation>无法在 %1 中新建跟踪文件</translation>
    </message>
    <message>
        <source>cannot make the trace folder %1</source>
        <translation>无法创建跟踪文件夹 %1</translation>
    </message>
</context>
</TS>
