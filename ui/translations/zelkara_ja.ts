<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>GameBlocks</name>
    <message>
        <source>the line template &quot;%1&quot; must hold {codes} once</source>
        <translation>行のひな形「%1」には {codes} が一つだけ要ります</translation>
    </message>
    <message>
        <source>%1 bytes is far too large for a game&apos;s source file (at most %2)</source>
        <translation>%1 バイトは、ゲームのファイルとしては大きすぎます (%2 バイトまで)</translation>
    </message>
    <message>
        <source>block %1 begins more than once, at lines %2</source>
        <translation>ブロック %1 の始まりが二つ以上あります (%2 行目)</translation>
    </message>
    <message>
        <source>block %1 ends more than once, at lines %2</source>
        <translation>ブロック %1 の終わりが二つ以上あります (%2 行目)</translation>
    </message>
    <message>
        <source>block %1 ends at line %2 and begins nowhere</source>
        <translation>ブロック %1 は %2 行目で終わっていますが、始まりがありません</translation>
    </message>
    <message>
        <source>block %1 begins at line %2 and ends nowhere</source>
        <translation>ブロック %1 は %2 行目で始まっていますが、終わりがありません</translation>
    </message>
    <message>
        <source>block %1 ends at line %2, before it begins at line %3</source>
        <translation>ブロック %1 の終わり (%2 行目) が、始まり (%3 行目) より前にあります</translation>
    </message>
    <message>
        <source>block %1 (lines %2-%3) begins inside block %4 (lines %5-%6)</source>
        <translation>ブロック %1 (%2–%3 行目) が、ブロック %4 (%5–%6 行目) の中で始まっています</translation>
    </message>
    <message>
        <source>block %1 is named twice</source>
        <translation>ブロック %1 が二度指定されています</translation>
    </message>
    <message>
        <source>no block %1: add a line holding &quot;zelkara:begin %1&quot; and one holding &quot;zelkara:end %1&quot;, each in a comment of the game&apos;s language</source>
        <translation>ブロック %1 がありません。ゲームのファイルの書き出したい場所に、ゲームの言語のコメントで「zelkara:begin %1」の行と「zelkara:end %1」の行を入れてください</translation>
    </message>
    <message>
        <source>no block %1</source>
        <translation>ブロック %1 がありません</translation>
    </message>
    <message>
        <source>line %1 is not of the template &quot;%2&quot;</source>
        <translation>%1 行目がひな形「%2」の形ではありません</translation>
    </message>
    <message>
        <source>the line template &quot;%1&quot; would write a zelkara: marker into block %2</source>
        <translation>行のひな形「%1」では、ブロック %2 に zelkara: の目印が書き込まれてしまいます</translation>
    </message>
    <message>
        <source>it was replaced %1 times while this waited for its turn</source>
        <translation>順番を待つあいだに %1 回置き換えられました</translation>
    </message>
    <message>
        <source>it is UTF-16 text, whose markers are not found: save it as UTF-8 (or in the game&apos;s own 8-bit encoding)</source>
        <translation>UTF-16 のテキストで、目印を見つけられません。UTF-8 (またはゲームの 8 ビットの文字コード) で保存してください</translation>
    </message>
    <message>
        <source>its lines end in a carriage return alone (an old Mac&apos;s), which is not read: save it with LF or CR LF line ends</source>
        <translation>行が CR だけで終わっています (古い Mac の形式) 。この形式は読めません。行末を LF か CR LF にして保存してください</translation>
    </message>
    <message>
        <source>line %1: &quot;%2&quot; is not a block&apos;s name (letters, digits, - and _, then a space or the line&apos;s end)</source>
        <translation>%1 行目: 「%2」はブロックの名前ではありません (英字、数字、- と _ のあとに空白か行末)</translation>
    </message>
    <message>
        <source>the line template &quot;%1&quot; holds a line break; each row is one line</source>
        <translation>行のひな形「%1」に改行があります。マップの 1 行はファイルの 1 行に書きます</translation>
    </message>
    <message>
        <source>the line template &quot;%1&quot; may hold {n} once, at its start, where the line&apos;s number goes</source>
        <translation>行のひな形「%1」の {n} は、行番号の入る先頭に一つだけ置けます</translation>
    </message>
    <message>
        <source>block %1: the line template &quot;%2&quot; holds {n}: give the rows&apos; numbers (--number FIRST[,STEP])</source>
        <translation>ブロック %1: 行のひな形「%2」に {n} があります。行番号を指定してください (--number 最初[,間隔])</translation>
    </message>
    <message>
        <source>block %1: rows are numbered, but the line template &quot;%2&quot; holds no {n} for the number</source>
        <translation>ブロック %1: 行番号が指定されていますが、行のひな形「%2」に番号の入る {n} がありません</translation>
    </message>
    <message>
        <source>block %1: rows numbered %2-%3 would not lie between lines %4 and %5, the numbers its markers begin with</source>
        <translation>ブロック %1: 行番号 %2〜%3 が、目印の行の番号 %4 と %5 の間に収まりません</translation>
    </message>
</context>
<context>
    <name>LoadPicture</name>
    <message>
        <source>it does not exist; there is &quot;%1&quot;, but file names are case-sensitive: rename it to &quot;%2&quot;</source>
        <translation>ありません。「%1」はありますが、ファイル名の大文字と小文字は区別されます。「%2」に名前を変えてください</translation>
    </message>
    <message>
        <source>it does not exist</source>
        <translation>ありません</translation>
    </message>
    <message>
        <source>it cannot be read: %1</source>
        <translation>読み込めません: %1</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: %2.</source>
        <translation>「%1」: %2。</translation>
    </message>
    <message>
        <source>it is not an image that can be read (%1)</source>
        <translation>読み込める画像ではありません（%1）</translation>
    </message>
    <message>
        <source>it is not an image that can be read (its header gives a width of %1 pixels)</source>
        <translation>読み込める画像ではありません（ヘッダーの幅が %1 ピクセルです）</translation>
    </message>
    <message>
        <source>it is too large: %1 x %2 pixels; a picture may have at most %3 pixels in all (4096 x 4096) and at most %4 pixels a side</source>
        <translation>大きすぎます: %1 × %2 ピクセル。画像は全体で %3 ピクセル（4096 × 4096）まで、一辺 %4 ピクセルまでです</translation>
    </message>
    <message>
        <source>it is truncated: it holds %1 bytes, where its header asks for %2</source>
        <translation>途中で切れています: %1 バイトしかありませんが、ヘッダーでは %2 バイトです</translation>
    </message>
    <message>
        <source>it cannot be loaded: %1</source>
        <translation>ロードできません: %1</translation>
    </message>
    <message>
        <source>it is too large: %1 x %2 pixels of %3 bits each take more memory than a picture may (%4 MiB)</source>
        <translation>大きすぎます: %1 x %2 ピクセル、1 ピクセル %3 ビットでは、画像に使えるメモリ (%4 MiB) を超えます</translation>
    </message>
</context>
<context>
    <name>MapFile</name>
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
    <message>
        <source>no file name given</source>
        <translation>ファイル名がありません</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>%1 に書き込めません: %2</translation>
    </message>
    <message>
        <source>it is the tile sheet the editor shows; save the map under another name</source>
        <translation>エディタが表示しているマップチップの画像です。マップは別の名前で保存してください</translation>
    </message>
</context>
<context>
    <name>MapFormats</name>
    <message>
        <source> and %1 more</source>
        <translation> ほか %1 個</translation>
    </message>
    <message>
        <source>more than %1 lines, where the codes of a map are %1 lines</source>
        <translation>%1 行を超えています。マップのコードは %1 行です</translation>
    </message>
    <message>
        <source>%1 lines, where the codes of a map are %2 lines</source>
        <translation>%1 行です。マップのコードは %2 行です</translation>
    </message>
    <message>
        <source>line %1: %2 characters, longer than any line of codes (at most %3)</source>
        <translation>%1 行目: %2 文字あり、コードの行としては長すぎます（最大 %3 文字）</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>%1 行目: %2</translation>
    </message>
    <message>
        <source>cannot be read as %1 codes</source>
        <translation>%1 個のコードとして読めません</translation>
    </message>
    <message>
        <source>splits into %1 codes in more than one way</source>
        <translation>%1 個のコードへの分け方が複数あります</translation>
    </message>
    <message>
        <source>the file is empty: a map&apos;s CSV has a line of numbers at least</source>
        <translation>ファイルが空です。マップの CSV には少なくとも 1 行の数値が必要です</translation>
    </message>
    <message>
        <source>line 1 starts with a byte order mark (BOM, EF BB BF); save the CSV without one</source>
        <translation>1 行目がバイト順マーク（BOM、EF BB BF）で始まっています。BOM なしで CSV を保存してください</translation>
    </message>
    <message>
        <source>line %1: a carriage return without a line feed; lines end in LF or CR LF</source>
        <translation>%1 行目: 改行（LF）のない復帰（CR）があります。行末は LF か CR LF です</translation>
    </message>
    <message>
        <source>line %1 is blank; every line of a map&apos;s CSV holds its numbers</source>
        <translation>%1 行目が空行です。マップの CSV の各行には数値が必要です</translation>
    </message>
    <message>
        <source>line %1: a map has at most %2 lines</source>
        <translation>%1 行目: マップは最大 %2 行です</translation>
    </message>
    <message>
        <source>line %1, column %2: a map has at most %3 columns</source>
        <translation>%1 行目 %2 列目: マップは最大 %3 列です</translation>
    </message>
    <message>
        <source>line %1, column %2: &quot;%3&quot; is not a tile number in -32768..32767</source>
        <translation>%1 行目 %2 列目: 「%3」は -32768～32767 のタイル番号ではありません</translation>
    </message>
    <message>
        <source>line %1 has %2 numbers, where line 1 has %3; every line of a map&apos;s CSV has as many</source>
        <translation>%1 行目の数は %2 個ですが、1 行目は %3 個です。マップの CSV ではどの行も同じ数です</translation>
    </message>
    <message>
        <source>no codes</source>
        <translation>コードがありません</translation>
    </message>
    <message>
        <source>more than %1 lines, where a map has %1 rows</source>
        <translation>%1 行を超えています。マップは %1 行です</translation>
    </message>
    <message>
        <source>line %1: %2 characters, longer than any row of codes (at most %3)</source>
        <translation>%1 行目: %2 文字あり、コードの行としては長すぎます (最大 %3 文字)</translation>
    </message>
    <message>
        <source>line %1: cannot be read as 1 to %2 codes</source>
        <translation>%1 行目: 1 から %2 個のコードとしては読めません</translation>
    </message>
    <message>
        <source>the lines do not read as rows of the same number of codes</source>
        <translation>どの行も同じ数のコードの行としては読めません</translation>
    </message>
    <message>
        <source>the lines read as rows of codes in more than one way</source>
        <translation>コードの行として、2 通り以上に読めます</translation>
    </message>
</context>
<context>
    <name>MapIo</name>
    <message>
        <source>not a map format known by its extension (.dat, .txt, .tmx, .tmj, .json or .csv)</source>
        <translation>拡張子からマップの形式がわかりません（.dat、.txt、.tmx、.tmj、.json、.csv のいずれか）</translation>
    </message>
    <message>
        <source>%1 bytes is far too large for a map (at most %2)</source>
        <translation>%1 バイトはマップとしては大きすぎます（最大 %2）</translation>
    </message>
    <message>
        <source>far too large for a map (more than %1 bytes)</source>
        <translation>マップとしては大きすぎます（%1 バイトを超えています）</translation>
    </message>
    <message>
        <source>unknown format</source>
        <translation>不明な形式です</translation>
    </message>
    <message>
        <source>%1; name its format with --from FORMAT (dat, codes, tmx, tmj or csv)</source>
        <translation>%1。形式を --from FORMAT (dat, codes, tmx, tmj, csv のどれか) で指定してください</translation>
    </message>
    <message>
        <source>not text, and not a map file of %1 bytes</source>
        <translation>テキストでも、%1 バイトのマップファイルでもありません</translation>
    </message>
    <message>
        <source>empty</source>
        <translation>空です</translation>
    </message>
    <message>
        <source>not a map of a format known by its content</source>
        <translation>中身から分かる形式のマップではありません</translation>
    </message>
    <message>
        <source>one number a line reads as CSV or as codes alike</source>
        <translation>1 行に数が一つだけなので、CSV ともコードとも読めます</translation>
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
    <message>
        <source>interrupted while waiting for it</source>
        <translation>順番を待つあいだに中断されました</translation>
    </message>
    <message>
        <source>another program has been writing it for %1 seconds and has not finished</source>
        <translation>ほかのプログラムが %1 秒書き込み中で、まだ終わっていません</translation>
    </message>
    <message>
        <source>it is a link</source>
        <translation>リンクです</translation>
    </message>
    <message>
        <source>%1 bytes, more than the %2 it may hold</source>
        <translation>%1 バイトあり、上限の %2 バイトを超えています</translation>
    </message>
    <message>
        <source>it does not hold the %1 bytes it says it holds: not a file of bytes on a disk</source>
        <translation>示す大きさ (%1 バイト) のとおりのバイトがありません。ディスク上のファイルではありません</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>Cannot start without the tile sheet &quot;map.bmp&quot;: the folder this program was started in no longer exists. Start it in the folder that holds map.bmp.</source>
        <translation>タイルシート「map.bmp」がないため起動できません: 起動したフォルダーはもう存在しません。map.bmp のあるフォルダーで起動してください。</translation>
    </message>
    <message>
        <source>Cannot start without the tile sheet &quot;map.bmp&quot; in %1: %2.</source>
        <translation>%1 のタイルシート「map.bmp」がないため起動できません: %2。</translation>
    </message>
</context>
<context>
    <name>SystemReason</name>
    <message>
        <source>No space left on device</source>
        <translation>デバイスに空き容量がありません</translation>
    </message>
    <message>
        <source>File too large</source>
        <translation>ファイルが大きすぎます</translation>
    </message>
    <message>
        <source>No such file or directory</source>
        <translation>そのようなファイルやディレクトリはありません</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>許可されていません</translation>
    </message>
    <message>
        <source>Read-only file system</source>
        <translation>読み取り専用のファイルシステムです</translation>
    </message>
    <message>
        <source>Disk quota exceeded</source>
        <translation>ディスクの割り当て量を超えました</translation>
    </message>
</context>
<context>
    <name>TiledMap</name>
    <message>
        <source>cells below -1 cannot be written as Tiled tiles: %1</source>
        <translation>-1 未満のセルは Tiled のタイルとして書けません: %1</translation>
    </message>
    <message>
        <source>cannot start zlib</source>
        <translation>zlib を開始できません</translation>
    </message>
    <message>
        <source>the compressed layer data inflates past the layer&apos;s %1 bytes</source>
        <translation>圧縮されたレイヤーデータを展開するとレイヤーの %1 バイトを超えます</translation>
    </message>
    <message>
        <source>the compressed layer data is broken (%1)</source>
        <translation>圧縮されたレイヤーデータが壊れています（%1）</translation>
    </message>
    <message>
        <source>value %1 of the layer data, &quot;%2&quot;, is not a gid</source>
        <translation>レイヤーデータの %1 番目の値「%2」は gid ではありません</translation>
    </message>
    <message>
        <source>the layer data holds more than its %1 cells</source>
        <translation>レイヤーデータが %1 セルを超えています</translation>
    </message>
    <message>
        <source>the layer data is not base64</source>
        <translation>レイヤーデータが base64 ではありません</translation>
    </message>
    <message>
        <source>compression &quot;%1&quot; is not supported (only zlib and gzip)</source>
        <translation>圧縮形式「%1」には対応していません（zlib と gzip のみ）</translation>
    </message>
    <message>
        <source>the layer data holds %1 bytes, where %2 cells need %3</source>
        <translation>レイヤーデータは %1 バイトですが、%2 セルには %3 バイト必要です</translation>
    </message>
    <message>
        <source>encoding &quot;%1&quot; is not supported (only csv and base64)</source>
        <translation>エンコーディング「%1」には対応していません（csv と base64 のみ）</translation>
    </message>
    <message>
        <source>the layer data holds %1 cells, where the layer has %2</source>
        <translation>レイヤーデータは %1 セルですが、レイヤーは %2 セルです</translation>
    </message>
    <message>
        <source>%1 is %2 x %3 tiles, where a map has at most %4 x %4</source>
        <translation>%1 は %2 x %3 タイルですが、マップは最大 %4 x %4 です</translation>
    </message>
    <message>
        <source>flipped or rotated tiles, which the editor cannot show, at %1</source>
        <translation>エディターで表示できない反転・回転したタイルがあります: %1</translation>
    </message>
    <message>
        <source>gids below the tileset&apos;s first gid %1 at %2</source>
        <translation>タイルセットの最初の gid %1 より小さい gid があります: %2</translation>
    </message>
    <message>
        <source>gids whose tile number leaves 16 bits at %1</source>
        <translation>タイル番号が 16 ビットに収まらない gid があります: %1</translation>
    </message>
    <message>
        <source>line %1</source>
        <translation>%1 行目</translation>
    </message>
    <message>
        <source>%1: the entity &amp;%2; is not read: external entities never are</source>
        <translation>%1: 実体参照 &amp;%2; は読み込みません（外部実体は読み込みません）</translation>
    </message>
    <message>
        <source>%1: an element &lt;%2&gt; inside the layer data</source>
        <translation>%1: レイヤーデータの中に要素 &lt;%2&gt; があります</translation>
    </message>
    <message>
        <source>%1: the map declares the external entity %2, which is never read</source>
        <translation>%1: マップが外部実体 %2 を宣言しています（読み込みません）</translation>
    </message>
    <message>
        <source>%1: elements nested deeper than a Tiled map has (%2)</source>
        <translation>%1: 要素の入れ子が Tiled のマップより深すぎます（%2）</translation>
    </message>
    <message>
        <source>%1: an infinite map has no fixed size</source>
        <translation>%1: 無限マップには決まった大きさがありません</translation>
    </message>
    <message>
        <source>%1: the map</source>
        <translation>%1: マップ</translation>
    </message>
    <message>
        <source>%1: the tileset has no firstgid</source>
        <translation>%1: タイルセットに firstgid がありません</translation>
    </message>
    <message>
        <source>%1: a second tile layer (&quot;%2&quot;); a map of the editor has one</source>
        <translation>%1: 2 つ目のタイルレイヤー（「%2」）があります。エディターのマップのレイヤーは 1 つです</translation>
    </message>
    <message>
        <source>%1: the layer</source>
        <translation>%1: レイヤー</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>%1 行目: %2</translation>
    </message>
    <message>
        <source>%1: the layer data holds more than its %2 cells</source>
        <translation>%1: レイヤーデータが %2 セルを超えています</translation>
    </message>
    <message>
        <source>%1: tile %2 of the layer data (%3,%4): &quot;%5&quot; is not a gid</source>
        <translation>%1: レイヤーデータの %2 番目のタイル（%3,%4）: 「%5」は gid ではありません</translation>
    </message>
    <message>
        <source>line %1, column %2: %3</source>
        <translation>%1 行目 %2 列目: %3</translation>
    </message>
    <message>
        <source>not a Tiled map: no &lt;map&gt; element</source>
        <translation>Tiled のマップではありません（&lt;map&gt; 要素がありません）</translation>
    </message>
    <message>
        <source>the map has no tile layer</source>
        <translation>マップにタイルレイヤーがありません</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is not a whole number of tiles</source>
        <translation>%1: 「%2」がタイル数の整数ではありません</translation>
    </message>
    <message>
        <source>layer groups nested more than 32 deep</source>
        <translation>レイヤーグループの入れ子が 32 段を超えています</translation>
    </message>
    <message>
        <source>a second tile layer (&quot;%1&quot;); a map of the editor has one</source>
        <translation>2 つ目のタイルレイヤー（「%1」）があります。エディターのマップのレイヤーは 1 つです</translation>
    </message>
    <message>
        <source>offset %1: %2</source>
        <translation>位置 %1: %2</translation>
    </message>
    <message>
        <source>not a Tiled map: no &quot;layers&quot;</source>
        <translation>Tiled のマップではありません（「layers」がありません）</translation>
    </message>
    <message>
        <source>an infinite map has no fixed size</source>
        <translation>無限マップには決まった大きさがありません</translation>
    </message>
    <message>
        <source>&quot;infinite&quot; is neither true nor false</source>
        <translation>「infinite」が true でも false でもありません</translation>
    </message>
    <message>
        <source>the map</source>
        <translation>マップ</translation>
    </message>
    <message>
        <source>the tileset has no firstgid</source>
        <translation>タイルセットに firstgid がありません</translation>
    </message>
    <message>
        <source>layer &quot;%1&quot;</source>
        <translation>レイヤー「%1」</translation>
    </message>
    <message>
        <source>%1: the layer data holds %2 cells, where the layer has %3</source>
        <translation>%1: レイヤーデータは %2 セルですが、レイヤーは %3 セルです</translation>
    </message>
    <message>
        <source>%1: value %2 of the layer data is not a gid</source>
        <translation>%1: レイヤーデータの %2 番目の値は gid ではありません</translation>
    </message>
    <message>
        <source>%1: not a Tiled map: the document is &lt;%2&gt;, not &lt;map&gt;</source>
        <translation>%1: Tiled のマップではありません: 文書は &lt;%2&gt; で、&lt;map&gt; ではありません</translation>
    </message>
    <message>
        <source>%1 has the %2 &quot;%3&quot;, which is not a number of tiles</source>
        <translation>%1 の %2「%3」はタイル数ではありません</translation>
    </message>
    <message>
        <source>line %1: the layer data is longer than its %2 cells can be</source>
        <translation>%1 行目: レイヤーデータが %2 セル分としては長すぎます</translation>
    </message>
    <message>
        <source>offset %1: more than %2 values, far more than a map holds</source>
        <translation>オフセット %1: 値が %2 個を超えており、マップとしては多すぎます</translation>
    </message>
    <message>
        <source>the map has no tileset</source>
        <translation>マップにタイルセットがありません</translation>
    </message>
    <message>
        <source>offset %1: %2 of more than %3 bytes, which no map needs</source>
        <translation>%1 バイト目: %3 バイトを超える%2があります。マップには要らないものです</translation>
    </message>
    <message>
        <source>a comment</source>
        <translation>コメント</translation>
    </message>
    <message>
        <source>a CDATA section</source>
        <translation>CDATA セクション</translation>
    </message>
    <message>
        <source>a processing instruction</source>
        <translation>処理命令</translation>
    </message>
    <message>
        <source>a document type declaration</source>
        <translation>文書型宣言</translation>
    </message>
    <message>
        <source>offset %1: an element of more than %2 attributes, far more than a Tiled map has</source>
        <translation>%1 バイト目: 属性が %2 を超える要素があります。Tiled のマップにはそれほどありません</translation>
    </message>
    <message>
        <source>the tileset &quot;%1&quot;</source>
        <translation>タイルセット「%1」</translation>
    </message>
    <message>
        <source>the tileset &quot;%1&quot; (%2)</source>
        <translation>タイルセット「%1」(%2)</translation>
    </message>
    <message>
        <source>not a Tiled tileset: no &lt;tileset&gt; element</source>
        <translation>Tiled のタイルセットではありません: &lt;tileset&gt; 要素がありません</translation>
    </message>
    <message>
        <source>%1: not a Tiled tileset: the document is &lt;%2&gt;, not &lt;tileset&gt;</source>
        <translation>%1: Tiled のタイルセットではありません: 文書が &lt;tileset&gt; でなく &lt;%2&gt; です</translation>
    </message>
    <message>
        <source>%1: more than %2 tilesets; a map of the editor has one</source>
        <translation>%1: タイルセットが %2 個を超えています。エディターのマップのタイルセットは 1 つです</translation>
    </message>
    <message>
        <source>%1 tilesets that are all the one sheet (%2), read as one</source>
        <translation>%1 個のタイルセットはどれも同じマップチップ (%2) なので、1 つとして読みました</translation>
    </message>
    <message>
        <source>%1: the tileset file &quot;%2&quot; is named relative to a map&apos;s folder, and a map on the clipboard has none: keep the tileset in the map, or name its file by its full path</source>
        <translation>%1: タイルセットのファイル「%2」はマップのフォルダーからの相対パスですが、クリップボードのマップにはフォルダーがありません。タイルセットをマップに埋め込むか、ファイルをフルパスで指定してください</translation>
    </message>
    <message>
        <source>%1: the tileset file &quot;%2&quot;: %3</source>
        <translation>%1: タイルセットのファイル「%2」: %3</translation>
    </message>
    <message>
        <source>%1: %2 is not of 32 x 32 tiles three to a row, as the editor&apos;s sheet is</source>
        <translation>%1: %2 は、エディタのマップチップのような 32 x 32 のタイルが横に 3 つ並ぶものではありません</translation>
    </message>
    <message>
        <source>%1: two tilesets begin at gid %2</source>
        <translation>%1: 2 つのタイルセットが同じ gid %2 から始まっています</translation>
    </message>
    <message>
        <source>%1: a second tileset, %2, another sheet than %3; a map of the editor has one</source>
        <translation>%1: 2 つ目のタイルセット %2 は %3 と別のマップチップです。エディターのマップのタイルセットは 1 つです</translation>
    </message>
    <message>
        <source>more than %1 tilesets; a map of the editor has one</source>
        <translation>タイルセットが %1 個を超えています。エディターのマップのタイルセットは 1 つです</translation>
    </message>
    <message>
        <source>tileset %1</source>
        <translation>タイルセット %1</translation>
    </message>
    <message>
        <source>%1, not orthogonal</source>
        <translation>%1 (直交ではありません)</translation>
    </message>
    <message>
        <source>tiles of %1 x %2 pixels, not 32 x 32</source>
        <translation>タイルが %1 × %2 ピクセル (32 × 32 ではありません)</translation>
    </message>
    <message>
        <source>a sheet of %1 x %2 tiles, %3 to a row</source>
        <translation>%1 × %2 のタイルが 1 行に %3 個のマップチップ</translation>
    </message>
    <message>
        <source> (spacing %1, margin %2)</source>
        <translation> (間隔 %1、余白 %2)</translation>
    </message>
    <message>
        <source>, not 32 x 32 three to a row</source>
        <translation> (32 × 32 が 1 行に 3 個ではありません)</translation>
    </message>
    <message>
        <source>a map of another kind than the game&apos;s (%1): its tile numbers are read as the game&apos;s</source>
        <translation>ゲームとは別の種類のマップです (%1)。タイルの番号をゲームの番号として読みました</translation>
    </message>
</context>
<context>
    <name>WholeFile</name>
    <message>
        <source>%1; the file was written in place and is back as it was</source>
        <translation>%1。ファイルはその場で書き込まれましたが、元どおりに戻しました</translation>
    </message>
    <message>
        <source>%1; the file was written in place, and putting its old bytes back failed too, so it is damaged</source>
        <translation>%1。ファイルはその場で書き込まれ、元の内容に戻すこともできなかったため、壊れています</translation>
    </message>
    <message>
        <source>its name is not valid UTF-8, which a whole-file save cannot give a file</source>
        <translation>名前が正しい UTF-8 ではないため、このファイル名では保存できません</translation>
    </message>
    <message>
        <source>the file must be written in place, and no copy of its old bytes could be kept first (%1); nothing was written</source>
        <translation>このファイルはその場で書き換えるしかありませんが、先に元の内容の写しを残せませんでした (%1)。何も書いていません</translation>
    </message>
    <message>
        <source>%1 cannot be made</source>
        <translation>%1 を作れません</translation>
    </message>
</context>
</TS>
