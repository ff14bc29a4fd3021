<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>LoadPicture</name>
    <message>
        <source>%1 does not exist. There is &quot;%2&quot;, but file names are case-sensitive: rename it to &quot;%3&quot;.</source>
        <translation>%1 がありません。「%2」はありますが、ファイル名の大文字と小文字は区別されます。「%3」に名前を変えてください。</translation>
    </message>
    <message>
        <source>%1 does not exist.</source>
        <translation>%1 がありません。</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2.</source>
        <translation>%1 を読み込めません: %2。</translation>
    </message>
    <message>
        <source>%1 is not an image that can be read (%2).</source>
        <translation>%1 は読み込める画像ではありません（%2）。</translation>
    </message>
    <message>
        <source>%1 is too large: %2 x %3 pixels. A picture may have at most %4 pixels in all (4096 x 4096) and at most %5 pixels a side.</source>
        <translation>%1 は大きすぎます: %2 × %3 ピクセル。画像は全体で %4 ピクセル（4096 × 4096）まで、一辺 %5 ピクセルまでです。</translation>
    </message>
    <message>
        <source>%1 is truncated: it holds %2 bytes, where its header asks for %3.</source>
        <translation>%1 は途中で切れています: %2 バイトしかありませんが、ヘッダーでは %3 バイトです。</translation>
    </message>
    <message>
        <source>%1 cannot be loaded: %2.</source>
        <translation>%1 をロードできません: %2。</translation>
    </message>
</context>
<context>
    <name>MapFile</name>
    <message>
        <source>Cannot save to &quot;%1&quot;: %2</source>
        <translation>「%1」に保存できません: %2</translation>
    </message>
    <message>
        <source>Cannot write &quot;%1&quot;: %2</source>
        <translation>「%1」に書き込めません: %2</translation>
    </message>
    <message>
        <source>Cannot save &quot;%1&quot;: %2</source>
        <translation>「%1」を保存できません: %2</translation>
    </message>
    <message>
        <source>Cannot open &quot;%1&quot;: %2</source>
        <translation>「%1」を開けません: %2</translation>
    </message>
    <message>
        <source>Cannot load &quot;%1&quot;: %2</source>
        <translation>「%1」をロードできません: %2</translation>
    </message>
    <message>
        <source>too short for a map: %1 bytes, where a map needs %2</source>
        <translation>マップとしては短すぎます（%1 バイト。マップには %2 バイトが必要です）</translation>
    </message>
</context>
<context>
    <name>RegularFile</name>
    <message>
        <source>it is a directory, not a file</source>
        <translation>フォルダーです。ファイルではありません</translation>
    </message>
    <message>
        <source>it is a named pipe (FIFO), not a regular file</source>
        <translation>名前付きパイプ（FIFO）です。通常のファイルではありません</translation>
    </message>
    <message>
        <source>it is a character device, not a regular file</source>
        <translation>キャラクターデバイスです。通常のファイルではありません</translation>
    </message>
    <message>
        <source>it is a block device, not a regular file</source>
        <translation>ブロックデバイスです。通常のファイルではありません</translation>
    </message>
    <message>
        <source>it is a socket, not a regular file</source>
        <translation>ソケットです。通常のファイルではありません</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>通常のファイルではありません</translation>
    </message>
    <message>
        <source>no file name given</source>
        <translation>ファイル名がありません</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>Cannot start without the tile sheet &quot;map.bmp&quot;: the folder this program was started in no longer exists. Start it in the folder that holds map.bmp.</source>
        <translation>タイルシート「map.bmp」がないため起動できません: 起動したフォルダーはもう存在しません。map.bmp のあるフォルダーで起動してください。</translation>
    </message>
    <message>
        <source>Cannot start without the tile sheet &quot;map.bmp&quot; in %1: %2</source>
        <translation>%1 のタイルシート「map.bmp」がないため起動できません: %2</translation>
    </message>
</context>
</TS>
