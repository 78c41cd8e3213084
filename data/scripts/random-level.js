// Makes a random level that passes the Level Check: solid walls scattered on
// the floor, Snoopy, four Woodstocks he can reach, and a ball, all on floor
// cells of their own. The level's music is kept.
// In the window: Scripts > "Random Level" fills the level on the canvas (one
// undo step). On the command line: the level and, if wanted, a seed for the
// same level again:  mossgrove script random-level.js game.gb -- 30 1234

var COLUMNS = 9, ROWS = 8, CELLS = COLUMNS * ROWS;
var FLOOR = 0, WOODSTOCK = 16, SOLID_WALL = 33;
var FLAG_ON = 128, FLAG_OFF = 0;

// A small generator of its own, so that a seed gives the same level everywhere.
function generator(seed) {
    var state = (seed >>> 0) || 1;
    return function (limit) {
        state = (Math.imul(state, 1103515245) + 12345) >>> 0;
        return (state >>> 8) % limit;
    };
}

// The cells reachable from `start` through the four neighbours, walls barring the way.
function reachable(map, start) {
    var seen = [], queue = [start];
    seen[start] = true;
    while (queue.length > 0) {
        var cell = queue.shift();
        var column = cell % COLUMNS, row = Math.floor(cell / COLUMNS);
        var next = [];
        if (column > 0) next.push(cell - 1);
        if (column < COLUMNS - 1) next.push(cell + 1);
        if (row > 0) next.push(cell - COLUMNS);
        if (row < ROWS - 1) next.push(cell + COLUMNS);
        next.forEach(function (n) {
            if (!seen[n] && map[n] !== SOLID_WALL) {
                seen[n] = true;
                queue.push(n);
            }
        });
    }
    var cells = [];
    for (var i = 0; i < CELLS; i++) if (seen[i]) cells.push(i);
    return cells;
}

function randomLevel(n, seed) {
    var random = generator(seed);
    for (var attempt = 0; attempt < 100; attempt++) {
        var map = [];
        for (var i = 0; i < CELLS; i++) map.push(random(100) < 25 ? SOLID_WALL : FLOOR);
        var floor = [];
        for (i = 0; i < CELLS; i++) if (map[i] === FLOOR) floor.push(i);
        if (floor.length === 0) continue;
        var snoopy = floor[random(floor.length)];
        var open = reachable(map, snoopy).filter(function (cell) { return cell !== snoopy; });
        // Four Woodstocks and a ball, each on a cell of its own.
        if (open.length < 5) continue;
        var picked = [];
        while (picked.length < 5) {
            var cell = open.splice(random(open.length), 1)[0];
            picked.push(cell);
        }
        for (i = 0; i < 4; i++) map[picked[i]] = WOODSTOCK;
        var ball = picked[4];

        var level = mossgrove.readLevel(n);
        level.map = map;
        var h = level.header;
        h.SnoopyFlag = FLAG_ON;
        h.SnoopyX = snoopy % COLUMNS;
        h.SnoopyY = Math.floor(snoopy / COLUMNS);
        h.BallFlag = FLAG_ON;
        h.BallCount = 0; // one ball
        h.Ball1X = ball % COLUMNS;
        h.Ball1Y = Math.floor(ball / COLUMNS);
        h.Ball2X = 255;
        h.Ball2Y = 255;
        h.PowerUpFlag = FLAG_OFF;
        h.PowerUpX = 255;
        h.PowerUpY = 255;
        h.PowerUpType = 0;
        if (h.Music > 7) h.Music = 3;
        mossgrove.writeLevel(n, level);
        return;
    }
    throw new Error("no level found in 100 attempts");
}

if (mossgrove.argv.length > 0) {
    var seed = mossgrove.argv.length > 1 ? Number(mossgrove.argv[1]) : Date.now();
    randomLevel(Number(mossgrove.argv[0]), seed);
}

mossgrove.registerAction({ id: "random-level", text: "Random Level" }, function (shown) {
    if (shown < 1) throw new Error("read a level first: there is no level to fill");
    randomLevel(shown, Date.now());
    var findings = mossgrove.check(shown).filter(function (f) { return f.severity === "error"; });
    mossgrove.log("Made a random level " + shown + " (" + findings.length + " errors in the Level Check).");
});
