// Mirrors a level left to right, with Snoopy, the balls and the power-up.
// In the window: Scripts > "Mirror Level Left to Right" mirrors the level on
// the canvas (one undo step). On the command line: the levels after "--",
// or "all":  mossgrove script mirror-level.js game.gb -- 12
// Mirroring twice gives the level back as it was.

// Metatiles that point left or right swap with their mirror image:
// pushers left (6) and right (7), pushable walls west (37) and east (38).
var MIRRORED = { 6: 7, 7: 6, 37: 38, 38: 37 };
var COLUMNS = 9;

function mirrorX(x) {
    // Off the grid (255 means "not here") stays where it is.
    return x < COLUMNS ? COLUMNS - 1 - x : x;
}

function mirror(n) {
    var level = mossgrove.readLevel(n);
    var map = level.map.slice();
    for (var row = 0; row < 8; row++) {
        for (var column = 0; column < COLUMNS; column++) {
            var tile = level.cell(COLUMNS - 1 - column, row);
            map[row * COLUMNS + column] = MIRRORED.hasOwnProperty(tile) ? MIRRORED[tile] : tile;
        }
    }
    level.map = map;
    ["Ball1X", "Ball2X", "SnoopyX", "PowerUpX"].forEach(function (field) {
        level.header[field] = mirrorX(level.header[field]);
    });
    mossgrove.writeLevel(n, level);
}

function levelsIn(args) {
    if (args.length === 1 && args[0] === "all") {
        var all = [];
        for (var n = 1; n <= mossgrove.levelCount; n++) all.push(n);
        return all;
    }
    return args.map(Number);
}

levelsIn(mossgrove.argv).forEach(mirror);

mossgrove.registerAction({ id: "mirror-level", text: "Mirror Level Left to Right" }, function (shown) {
    if (shown < 1) throw new Error("read a level first: there is no level to mirror");
    mirror(shown);
    mossgrove.log("Mirrored level " + shown + " left to right.");
});
