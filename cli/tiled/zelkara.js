/*
 * Zelkara's maps in Tiled.
 *
 * Two map formats: "zelkara" reads and writes the editor's own map file
 * (*.dat, 101 x 101 cells of 32 x 32 tiles over the built-in sheet), and
 * "zelkara-codes" exports the game's codes (*.txt) as the editor's text
 * export does. Saving or exporting in either checks the game's placement
 * rules and lists each finding in the Issues panel. Its words are in
 * Japanese where Tiled runs in Japanese, the rules' findings too; what
 * zelkara-cli says of a file it cannot read or write is its own, in English.
 *
 * Nothing of the format, the codes or the rules is known here: every map
 * goes through zelkara-cli, as CSV, so that the command and the editor stay
 * the one place they are made. zelkara-cli is taken from beside this file
 * (a build tree) or else from PATH (the installed package).
 */

// The error the extension throws, made here at the top level of the
// script: Tiled adds the stack of an error to what its Issues panel shows
// unless the error was made at the top level, and a map maker has no use
// for the extension's stack.
(function (topLevelError) {
    "use strict";

    var SIDE = 101;
    var TILE_PX = 32;
    var SHEET_COLUMNS = 3;
    var SHEET_TILES = 39;
    var LARGEST_TILE = 32767;     // a cell of the map file is 16 bits, signed
    var WAIT_MS = 60000;

    // The folder this file is in, through any link that leads to it: the
    // script engine names it in the stack of an error made here.
    var here = (function () {
        var stack = String(new Error().stack);
        var found = /file:\/\/(\/[^\n]*)\/[^\/\n]*\.js:\d+/.exec(stack);
        return found ? decodeURIComponent(found[1]) : "";
    })();

    // Whether Tiled runs in Japanese, by the system's language or by its
    // preferences: its own words say so.
    var japanese = (function () {
        try {
            return /[\u3040-\u30ff]/.test(qsTranslate("MainWindow", "&File"));
        } catch (e) {
            return false;
        }
    })();

    // The words for Tiled's language: English, or Japanese as the editor's.
    function say(english, inJapanese) {
        return japanese ? inJapanese : english;
    }

    // An error for Tiled to show, with its message alone. (The one error,
    // its message replaced: Tiled reads it as soon as it is thrown.)
    function failure(message) {
        topLevelError.message = message;
        return topLevelError;
    }

    // A line on standard error, where Tiled runs from the command line and
    // has no panel to show it in (Tiled puts "qml: " in front).
    function toStandardError(line) {
        console.warn(line);
    }

    // The first few of a list of cells, and how many more.
    function firstCells(cells) {
        var more = cells.length - 5;
        return cells.slice(0, 5).join("; ") + (more > 0 ? say(" and " + more + " more", " ほか " + more + " マス") : "");
    }

    function command() {
        var beside = here + "/zelkara-cli";
        return here && File.exists(beside) ? beside : "zelkara-cli";
    }

    // Runs zelkara-cli with the arguments, the text given on its standard
    // input; returns { status, out, err }, or throws when it cannot start.
    function run(args, input) {
        var process = new Process();
        process.codec = "UTF-8";
        var program = command();
        if (!process.start(program, args)) {
            throw failure(say("Cannot run " + program + ": install the package zelkara, which brings it, "
                                  + "or put zelkara-cli on PATH.",
                              program + " を実行できません。zelkara-cli の入ったパッケージ zelkara を入れるか、"
                                  + "zelkara-cli を PATH に置いてください。"));
        }
        if (input !== undefined)
            process.write(input);
        process.closeWriteChannel();
        if (!process.waitForFinished(WAIT_MS)) {
            process.kill();
            throw failure(say(program + " did not finish in " + (WAIT_MS / 1000) + " seconds.",
                              program + " が " + (WAIT_MS / 1000) + " 秒たっても終わりませんでした。"));
        }
        // Not closed here: Tiled's Process closes itself when it goes, and
        // one closed twice (by its owner, then as the script engine is taken
        // down at the end of a command-line export) ends Tiled 1.8 with a
        // crash.
        return { status: process.exitCode, out: process.readStdOut(), err: process.readStdErr() };
    }

    // zelkara-cli's own words, without its name in front nor the "-" that
    // stands for the map it was given on standard input.
    function reason(result) {
        return result.err.replace(/zelkara-cli: (-: )?/g, "").trim()
            || say("zelkara-cli ended with status " + result.status, "zelkara-cli が状態 " + result.status + " で終わりました");
    }

    function builtInSheet() {
        var tileset = new Tileset("zelkara");
        tileset.setTileSize(TILE_PX, TILE_PX);
        // By its real path, links resolved: the editor's copies name the sheet
        // so, and Tiled pastes them as tiles of this tileset.
        var sheet = here + "/zelkara-sheet.png";
        tileset.image = FileInfo.canonicalPath(sheet) || sheet;
        if (tileset.tileCount !== SHEET_TILES) {
            throw failure(say("The tile sheet " + here + "/zelkara-sheet.png is missing or not the built-in one; "
                                  + "reinstall the package zelkara.",
                              "タイルシート " + here + "/zelkara-sheet.png が無いか、組み込みのものではありません。"
                                  + "パッケージ zelkara を入れ直してください。"));
        }
        return tileset;
    }

    function readMap(fileName) {
        var result = run(["convert", "--to", "csv", "-o", "-", "--", fileName]);
        if (result.status !== 0)
            throw failure(reason(result));
        var rows = result.out.split("\n");
        var tileset = builtInSheet();
        var outside = [];
        var map = new TileMap();
        map.setSize(SIDE, SIDE);
        map.setTileSize(TILE_PX, TILE_PX);
        map.orientation = TileMap.Orthogonal;
        map.addTileset(tileset);
        var layer = new TileLayer("map");
        layer.width = SIDE;
        layer.height = SIDE;
        var edit = layer.edit();
        for (var y = 0; y < SIDE; ++y) {
            var cells = (rows[y] || "").split(",");
            for (var x = 0; x < SIDE; ++x) {
                var tile = Number(cells[x]);
                if (tile === -1)
                    continue;  // nothing drawn: an empty cell
                if (!(tile >= 0 && tile < SHEET_TILES)) {
                    outside.push(x + "," + y + ": " + cells[x]);
                    continue;
                }
                edit.setTile(x, y, tileset.tile(tile));
            }
        }
        // Tiled has no tile for such a cell: opened, it would be saved back
        // empty. Refused, the map stays as it is on disk.
        if (outside.length > 0) {
            throw failure(say("Cells outside the tile sheet of " + SHEET_TILES + " tiles, which Tiled cannot hold: "
                                  + firstCells(outside) + ". Edit this map in Zelkara.",
                              SHEET_TILES + " 枚のタイルシートに無いタイルのマスがあり、Tiled では開けません: "
                                  + firstCells(outside) + "。このマップは Zelkara で編集してください。"));
        }
        edit.apply();
        map.addLayer(layer);
        return map;
    }

    // The map's cells as CSV, or an error saying why it has none.
    function mapCsv(map) {
        if (map.width !== SIDE || map.height !== SIDE || map.infinite)
            return { error: say("A Zelkara map is " + SIDE + " x " + SIDE + " cells; this one is " + map.width + " x "
                                    + map.height + (map.infinite ? " and infinite" : "") + ".",
                                "Zelkara のマップは " + SIDE + " x " + SIDE + " マスです。このマップは " + map.width
                                    + " x " + map.height + (map.infinite ? " で、無限です" : " です") + "。") };
        if (map.layerCount !== 1 || !map.layerAt(0).isTileLayer)
            return { error: say("A Zelkara map has one tile layer and nothing else; this one has " + map.layerCount
                                    + " layers.",
                                "Zelkara のマップはタイルレイヤー 1 枚だけでできています。このマップにはレイヤーが "
                                    + map.layerCount + " 枚あります。") };
        if (map.tilesets.length > 1)
            return { error: say("A Zelkara map uses one tileset; this one has " + map.tilesets.length + ".",
                                "Zelkara のマップが使うタイルセットは 1 つです。このマップには "
                                    + map.tilesets.length + " つあります。") };
        var layer = map.layerAt(0);
        var lines = [];
        var empty = [];
        for (var y = 0; y < SIDE; ++y) {
            var row = [];
            for (var x = 0; x < SIDE; ++x) {
                // A cell, not a tile: no object of Tiled's made for each of
                // the 10,201 cells.
                var cell = layer.cellAt(x, y);
                if (cell.empty) {
                    // Erased: the game has no empty cell, and would be given -1.
                    empty.push(x + "," + y);
                    row.push(-1);
                    continue;
                }
                if (layer.flagsAt(x, y) !== 0)
                    return { error: say("The tile at " + x + "," + y + " is flipped or rotated, which a Zelkara "
                                            + "map cannot hold.",
                                        x + "," + y + " のタイルは反転か回転しています。Zelkara のマップには"
                                            + "置けません。") };
                if (cell.tileId > LARGEST_TILE)
                    return { error: say("The tile at " + x + "," + y + " is tile " + cell.tileId + "; a Zelkara map "
                                            + "holds tiles up to " + LARGEST_TILE + ".",
                                        x + "," + y + " のタイルはタイル " + cell.tileId + " です。Zelkara のマップに"
                                            + "置けるのはタイル " + LARGEST_TILE + " までです。") };
                row.push(cell.tileId);
            }
            lines.push(row.join(","));
        }
        if (empty.length > 0)
            return { error: say("Empty cells (erased), which a Zelkara map cannot hold: " + firstCells(empty)
                                    + ". Put a tile in each.",
                                "空の (消された) マスは Zelkara のマップに置けません: " + firstCells(empty)
                                    + "。それぞれにタイルを置いてください。") };
        return { csv: lines.join("\n") + "\n" };
    }

    // The map a command-line export reads: Tiled gives the extension the
    // file written alone, and its own arguments end "SOURCE TARGET". The
    // file written where nothing tells.
    function exportedMap(fileName) {
        var args = [];
        try {
            args = Qt.application.arguments;
        } catch (e) {
            return fileName;
        }
        var written = FileInfo.canonicalPath(fileName);
        for (var k = args.length - 1; k > 1; --k) {
            if (args[k] === fileName || (written && FileInfo.canonicalPath(args[k]) === written))
                return args[k - 1];
        }
        return fileName;
    }

    // Each finding of the game's placement rules, in the Issues panel.
    // Exporting from the command line has no panel: there they go to the
    // console, on standard error, under the name of the map exported. (The
    // console is the one way there: Tiled's Qt puts "qml: " before each line,
    // and opening /dev/stderr as a file makes Qt warn on every terminal and
    // pipe.)
    function checkRules(csv, fileName) {
        var result = run(["check", "--json", "--lang", japanese ? "ja" : "en", "--from", "csv", "-"], csv);
        if (result.status === 2) {
            tiled.warn(say("Zelkara: the placement rules could not be checked: ",
                           "Zelkara: 配置のルールを確かめられませんでした: ") + reason(result));
            return;
        }
        var report = JSON.parse(result.out);
        var findings = report.inputs.length > 0 ? (report.inputs[0].findings || []) : [];
        var headless = !tiled.activeAsset;
        var shownName = headless ? exportedMap(fileName) : fileName;
        for (var k = 0; k < findings.length; ++k) {
            var f = findings[k];
            var line = shownName + ": " + f.x + "," + f.y + ": " + f.rule + ": " + f.message;
            if (headless)
                toStandardError(line);
            else
                tiled.warn(line, selectCell(f.x, f.y));
        }
    }

    // What activating a finding in the Issues panel does: its cell selected
    // and in sight.
    function selectCell(x, y) {
        return function () {
            var asset = tiled.activeAsset;
            if (!asset || !asset.isTileMap)
                return;
            asset.selectedArea.set(Qt.rect(x, y, 1, 1));
            if (tiled.mapEditor && tiled.mapEditor.currentMapView)
                tiled.mapEditor.currentMapView.centerOn((x + 0.5) * TILE_PX, (y + 0.5) * TILE_PX);
        };
    }

    // Tiled shows what a write returns; exporting from the command line
    // prints nothing of it, so there it goes to standard error too.
    function refuse(message) {
        if (!tiled.activeAsset)
            toStandardError("Error: " + message);
        return message;
    }

    function writeAs(format) {
        return function (map, fileName) {
            var made = mapCsv(map);
            if (made.error)
                return refuse(made.error);
            try {
                var result = run(["convert", "--from", "csv", "--to", format, "-o", fileName, "-"], made.csv);
                if (result.status !== 0)
                    return refuse(reason(result));
                checkRules(made.csv, fileName);
            } catch (e) {
                return refuse(e.message);
            }
            return undefined;
        };
    }

    // Whether a tileset is over the game's sheet: tiles of 32 x 32 three to
    // a row, side by side, from a picture.
    function gameGeometry(tileset) {
        // Tiled 1.8 tells no column count: the picture's width gives it.
        var columns = tileset.columnCount !== undefined ? tileset.columnCount
                                                        : Math.floor(tileset.imageWidth / tileset.tileWidth);
        return tileset.tileWidth === TILE_PX && tileset.tileHeight === TILE_PX && columns === SHEET_COLUMNS
            && tileset.margin === 0 && tileset.tileSpacing === 0 && !!tileset.image;
    }

    // The bytes of a picture, or null where it cannot be read.
    function bytesOf(path) {
        try {
            var file = new BinaryFile(path, BinaryFile.ReadOnly);
            var bytes = new Uint8Array(file.readAll());
            file.close();
            return bytes;
        } catch (e) {
            return null;
        }
    }

    // Whether two pictures are the one sheet: by their path, their bytes,
    // or else their pixels (the same sheet written by another encoder).
    // Known once a pair: a map with two sheets of the game's shape asks
    // again at every stroke.
    var samePictures = {};
    function samePicture(one, other) {
        var pair = one + "\n" + other;
        if (!(pair in samePictures))
            samePictures[pair] = comparePictures(one, other);
        return samePictures[pair];
    }

    function comparePictures(one, other) {
        if (one === other || FileInfo.canonicalPath(one) === FileInfo.canonicalPath(other))
            return true;
        var a = bytesOf(one), b = bytesOf(other);
        if (!a || !b)
            return false;
        if (a.length === b.length) {
            var same = true;
            for (var k = 0; k < a.length && same; ++k)
                same = a[k] === b[k];
            if (same)
                return true;
        }
        if (typeof Image === "undefined")
            return false;
        var first = new Image(one), second = new Image(other);
        if (first.width !== second.width || first.height !== second.height || first.width === 0)
            return false;
        for (var y = 0; y < first.height; ++y) {
            for (var x = 0; x < first.width; ++x) {
                if (first.pixel(x, y) !== second.pixel(x, y))
                    return false;
            }
        }
        return true;
    }

    // The tile layers of a map, in its groups too.
    function tileLayersOf(container, found) {
        for (var k = 0; k < container.layerCount; ++k) {
            var layer = container.layerAt(k);
            if (layer.isTileLayer)
                found.push(layer);
            else if (layer.isGroupLayer)
                tileLayersOf(layer, found);
        }
        return found;
    }

    // One sheet, however a paste brought it. A piece copied in Zelkara
    // names the sheet beside this file; a map made by zelkara-cli convert
    // (its sheet beside it) or in Tiled (a copy of its own) names the same
    // picture elsewhere, and Tiled adds the piece's tileset as a second
    // one, which no Zelkara map has. Its tiles become the same tiles of the
    // map's own tileset, and it goes, in one step. Another sheet, or
    // tilesets of other shapes, are left alone.
    function oneSheet(map) {
        var tilesets = map.tilesets;
        if (tilesets.length < 2)
            return;
        var first = null;
        for (var k = 0; k < tilesets.length && !first; ++k) {
            if (gameGeometry(tilesets[k]))
                first = tilesets[k];
        }
        if (!first)
            return;
        var doubles = [];
        for (k = 0; k < tilesets.length; ++k) {
            var other = tilesets[k];
            if (other !== first && gameGeometry(other) && other.tileCount === first.tileCount
                    && samePicture(other.image, first.image))
                doubles.push(other);
        }
        if (doubles.length === 0)
            return;
        map.macro(say("Tiles of the one sheet", "マップチップを 1 つに"), function () {
            var layers = tileLayersOf(map, []);
            for (var l = 0; l < layers.length; ++l) {
                var layer = layers[l];
                var edit = null;
                for (var y = 0; y < layer.height; ++y) {
                    for (var x = 0; x < layer.width; ++x) {
                        var tile = layer.tileAt(x, y);
                        if (!tile || doubles.indexOf(tile.tileset) < 0)
                            continue;
                        edit = edit || layer.edit();
                        edit.setTile(x, y, first.tile(tile.id), layer.flagsAt(x, y));
                    }
                }
                if (edit)
                    edit.apply();
            }
            for (var d = 0; d < doubles.length; ++d)
                map.removeTileset(doubles[d]);
        });
    }

    function watchMap(asset) {
        if (!asset || !asset.isTileMap)
            return;
        asset.regionEdited.connect(function () {
            oneSheet(asset);
        });
    }

    if (tiled.assetOpened) {
        tiled.assetOpened.connect(watchMap);
        var open = tiled.openAssets || [];
        for (var a = 0; a < open.length; ++a)
            watchMap(open[a]);
    }
    if (tiled.assetAboutToBeSaved) {
        tiled.assetAboutToBeSaved.connect(function (asset) {
            if (asset && asset.isTileMap)
                oneSheet(asset);
        });
    }

    tiled.registerMapFormat("zelkara", {
        name: "Zelkara map",
        extension: "dat",
        read: readMap,
        write: writeAs("dat"),
    });

    tiled.registerMapFormat("zelkara-codes", {
        name: "Game codes",
        extension: "txt",
        write: writeAs("codes"),
    });
})(new Error(""));
