// Prints levels as an assembly-language include file (RGBDS syntax): per
// level a label, the 72 map bytes in rows of nine and the 14 header bytes.
// A script has no file access, so the file comes out through mossgrove.log:
// on the command line on standard output, ready to redirect:
//   mossgrove script export-asm.js game.gb -- all > levels.inc
//   mossgrove script export-asm.js game.gb -- 3 5 > two-levels.inc
// In the window, Scripts > "Export Level as Assembly" prints the level on the
// canvas to the activity log.

var FIELDS = ["BallFlag", "Ball1X", "Ball1Y", "BallCount", "Ball2X", "Ball2Y", "SnoopyFlag",
              "SnoopyX", "SnoopyY", "Music", "PowerUpFlag", "PowerUpX", "PowerUpY", "PowerUpType"];

function hex(value) {
    return "$" + (value < 16 ? "0" : "") + value.toString(16).toUpperCase();
}

function levelLines(n) {
    var level = mossgrove.readLevel(n);
    var lines = ["Level" + n + "Map::"];
    for (var row = 0; row < 8; row++) {
        var cells = [];
        for (var column = 0; column < 9; column++) cells.push(hex(level.cell(column, row)));
        lines.push("    db " + cells.join(", "));
    }
    lines.push("Level" + n + "Header::");
    lines.push("    db " + FIELDS.map(function (field) { return hex(level.header[field]); }).join(", ") +
               " ; " + FIELDS.join(" "));
    return lines;
}

function exportLevels(levels) {
    var lines = ["; Snoopy's Magic Show levels, made by mossgrove " + mossgrove.version, ""];
    levels.forEach(function (n) {
        lines = lines.concat(levelLines(n));
        lines.push("");
    });
    mossgrove.log(lines.join("\n"));
}

if (mossgrove.argv.length > 0) {
    var levels = [];
    if (mossgrove.argv.length === 1 && mossgrove.argv[0] === "all") {
        for (var n = 1; n <= mossgrove.levelCount; n++) levels.push(n);
    } else {
        levels = mossgrove.argv.map(Number);
    }
    exportLevels(levels);
}

mossgrove.registerAction({ id: "export-asm", text: "Export Level as Assembly" }, function (shown) {
    if (shown < 1) throw new Error("read a level first: there is no level to export");
    exportLevels([shown]);
});
