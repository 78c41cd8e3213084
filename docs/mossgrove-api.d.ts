// The `mossgrove` object that Mossgrove's scripts see (see scripting.md).
// Put this file beside your scripts, or name it in a jsconfig.json, and an
// editor completes the names and checks the types.
//
// Every number is checked where it enters: a level outside 1..86, a metatile
// or tile number outside 0..255, a cell off the 9x8 grid, a map that is not 72
// numbers, a header field missing or outside 0..255 throw a RangeError (a
// TypeError for a value of the wrong kind, such as "3" or null for a number)
// naming the value, and the script writes nothing.

/** The 14 header bytes by name, in the order the game stores them. */
interface LevelHeader {
    BallFlag: number;
    Ball1X: number;
    Ball1Y: number;
    BallCount: number;
    Ball2X: number;
    Ball2Y: number;
    SnoopyFlag: number;
    SnoopyX: number;
    SnoopyY: number;
    Music: number;
    PowerUpFlag: number;
    PowerUpX: number;
    PowerUpY: number;
    PowerUpType: number;
}

/** A level as read: its number, its map and its header. Changing it changes nothing until writeLevel. */
interface Level {
    /** 1..86 */
    number: number;
    /** 72 metatile numbers (0..255), row by row: cell (c, r) is map[r * 9 + c]. */
    map: number[];
    header: LevelHeader;
    /** The metatile at column c (0..8), row r (0..7). */
    cell(c: number, r: number): number;
    /** Sets the metatile at column c, row r to t (0..255). */
    setCell(c: number, r: number, t: number): void;
}

/** A Level Check finding, with the keys `mossgrove check --json` prints. */
interface Finding {
    level: number;
    /** null when no cell applies */
    column: number | null;
    row: number | null;
    severity: "error" | "warning";
    /** "woodstock-unreachable", ...; "script:<id>" for a script's check */
    rule: string;
    message: string;
}

/** What a registered check returns for each of its findings. */
interface ScriptFinding {
    /** Both or neither; on the grid. */
    column?: number | null;
    row?: number | null;
    /** "warning" when not given */
    severity?: "error" | "warning";
    message: string;
}

interface ActionOptions {
    /** Unique among the loaded scripts. */
    id: string;
    /** The menu item's text, and the undo step's name. */
    text: string;
    /** A key sequence such as "Ctrl+Alt+M". */
    shortcut?: string;
}

type ScriptEvent = "levelRead" | "levelWritten" | "cellsChanged";

interface Mossgrove {
    /** The program's version, "1.0". */
    readonly version: string;
    /** 86 */
    readonly levelCount: number;
    /** The arguments after "--" on the command line; empty in the window. */
    readonly argv: string[];

    /**
     * Level n (1..86) as stored, with this script's pending writes. In the
     * window the level on the canvas is read as the canvas holds it: its map
     * and the header panel's values, edits not yet written included.
     */
    readLevel(n: number): Level;
    /** Writes the level's 72 map bytes and 14 header bytes, exactly as given, as level n. */
    writeLevel(n: number, level: { map: number[]; header: LevelHeader }): void;

    /** Metatile t's four tile numbers: top-left, top-right, bottom-left, bottom-right. */
    metatile(t: number): [number, number, number, number];
    /** Writes metatile t's four tile numbers, as Save Selected Tile does (metatile 9 is entry 32). */
    setMetatile(t: number, tiles: [number, number, number, number] | number[]): void;

    /** The 8x8 pattern tile t shows: 64 values 0..3 (0 the lightest), row by row. */
    pattern(t: number): number[];
    /** Writes tile t's pattern from 64 values 0..3, as the Tile Art window does. */
    setPattern(t: number, pixels: number[]): void;

    /** The Level Check's findings for level n, as `check --json` gives them. */
    check(n: number): Finding[];

    /** To the activity log and the status line in the window; stdout on the command line. A run logs at most 64 MiB. */
    log(...values: unknown[]): void;
    /** As log, to stderr on the command line. */
    warn(...values: unknown[]): void;
    /** As log, to stderr on the command line. */
    error(...values: unknown[]): void;

    /**
     * A menu item in the window's Scripts menu. `run` gets the number of the
     * level the window shows (0 when none); running it is one undo step named
     * after `text`.
     */
    registerAction(options: ActionOptions, run: (shownLevel: number) => void): void;
    /**
     * A rule of the Level Check: `check` gets each level checked and returns its findings, shown with the rule id
     * "script:<id>". Each level is checked once per change; the checks share 5 s for each pass of the Level Check.
     */
    registerCheck(id: string, check: (level: Level) => ScriptFinding[]): void;
    /**
     * Runs `handler` in the window after a level is read or written, or cells of the level on the canvas change
     * (once for a brush stroke, when it ends).
     */
    on(event: ScriptEvent, handler: (level: number) => void): void;
}

declare const mossgrove: Mossgrove;
