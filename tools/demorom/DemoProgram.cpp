#include "DemoProgram.h"

namespace mossgrove::demo {
namespace {

// The cartridge's own program, assembled by hand; each line gives the bytes, their
// address and the instruction (Game Boy assembler syntax, numbers in hex where
// they are addresses or bit masks).
//
// What it does: with the screen off it copies the tile patterns the metatile table
// can name into video memory, tile number t to where the background reads tile t
// (0x8800..0x97FF), except that tile 128 is taken from file offset 0x9800 as the
// editor does. Then it writes level 1's map into the background map, each metatile
// as two tiles on two map rows, from its entry in the metatile table (metatile 9
// from entry 32), and turns the screen on. The 16 pixel columns right of the level
// are covered by sprites in colour 0, and the 16 rows below it get a palette of
// colour 0 from the line-128 interrupt until the vertical blank restores it.
// Whenever Start goes down it does all of this again, so a changed cartridge shows.
//
// The file's banks: 0x0000..0x3FFF is bank 0, bank 1 (the metatile table's end and
// the level maps) and bank 2 (the tile patterns) appear at 0x4000..0x7FFF after
// their number is written to 0x2000.

// At 0x0040.
constexpr std::uint8_t kVblankHandler[] = {
    // vblank:  ; bottom rows done: the level's palette again
    0xF5,               // 0040  push af
    0x3E, 0xE4,         // 0041  ld a,0xE4
    0xE0, 0x47,         // 0043  ldh (0x47),a
    0xF1,               // 0045  pop af
    0xD9,               // 0046  reti
};

// At 0x0048.
constexpr std::uint8_t kLineHandler[] = {
    // lyc:  ; line 128, below the level: all colour 0
    0xF5,               // 0048  push af
    0xAF,               // 0049  xor a
    0xE0, 0x47,         // 004A  ldh (0x47),a
    0xF1,               // 004C  pop af
    0xD9,               // 004D  reti
};

// At 0x0150.
constexpr std::uint8_t kMain[] = {
    // boot:
    0xF3,               // 0150  di
    0x31, 0x00, 0xE0,   // 0151  ld sp,0xE000
    0xCD, 0x27, 0x02,   // 0154  call lcd_off
    0x21, 0x00, 0x80,   // 0157  ld hl,0x8000  ; sprite tiles 0 and 1: every pixel value 1
    0x0E, 0x10,         // 015A  ld c,16
    // fill_sprite:
    0x3E, 0xFF,         // 015C  ld a,0xFF
    0x22,               // 015E  ld (hl+),a
    0xAF,               // 015F  xor a
    0x22,               // 0160  ld (hl+),a
    0x0D,               // 0161  dec c
    0x20, 0xF8,         // 0162  jr nz,fill_sprite
    0x21, 0x00, 0xFE,   // 0164  ld hl,0xFE00  ; no sprites ...
    0x0E, 0xA0,         // 0167  ld c,160
    // clear_oam:
    0x22,               // 0169  ld (hl+),a
    0x0D,               // 016A  dec c
    0x20, 0xFC,         // 016B  jr nz,clear_oam
    0x21, 0x00, 0xFE,   // 016D  ld hl,0xFE00  ; ... but 16 of 8x16 over columns 144..159 of rows 0..127
    0x01, 0x08, 0x10,   // 0170  ld bc,0x1008  ; b = sprite y + 16, c = rows of sprites
    // fill_oam:
    0x78,               // 0173  ld a,b
    0x22,               // 0174  ld (hl+),a
    0x3E, 0x98,         // 0175  ld a,152
    0x22,               // 0177  ld (hl+),a
    0xAF,               // 0178  xor a
    0x22,               // 0179  ld (hl+),a
    0x22,               // 017A  ld (hl+),a
    0x78,               // 017B  ld a,b
    0x22,               // 017C  ld (hl+),a
    0x3E, 0xA0,         // 017D  ld a,160
    0x22,               // 017F  ld (hl+),a
    0xAF,               // 0180  xor a
    0x22,               // 0181  ld (hl+),a
    0x22,               // 0182  ld (hl+),a
    0x78,               // 0183  ld a,b
    0xC6, 0x10,         // 0184  add a,16
    0x47,               // 0186  ld b,a
    0x0D,               // 0187  dec c
    0x20, 0xE9,         // 0188  jr nz,fill_oam
    0xAF,               // 018A  xor a
    0xE0, 0x48,         // 018B  ldh (0x48),a  ; OBP0: value 1 shows colour 0
    0xE0, 0x42,         // 018D  ldh (0x42),a  ; SCY
    0xE0, 0x43,         // 018F  ldh (0x43),a  ; SCX
    0xE0, 0x0F,         // 0191  ldh (0x0F),a  ; IF
    0x3E, 0x80,         // 0193  ld a,128
    0xE0, 0x45,         // 0195  ldh (0x45),a  ; LYC
    0x3E, 0x40,         // 0197  ld a,0x40
    0xE0, 0x41,         // 0199  ldh (0x41),a  ; STAT: interrupt at LY = LYC
    0x3E, 0x03,         // 019B  ld a,0x03
    0xE0, 0xFF,         // 019D  ldh (0xFF),a  ; IE: vblank and STAT
    // rebuild:
    0xCD, 0x27, 0x02,   // 019F  call lcd_off
    0x3E, 0xE4,         // 01A2  ld a,0xE4
    0xE0, 0x47,         // 01A4  ldh (0x47),a  ; BGP: values 0..3 show colours 0..3
    0x3E, 0x02,         // 01A6  ld a,2
    0xEA, 0x00, 0x20,   // 01A8  ld (0x2000),a  ; bank 2 at 0x4000: file 0x8000..0xBFFF
    0x21, 0x10, 0x48,   // 01AB  ld hl,0x4810  ; tiles 129..255 and 0..127: file 0x8810..0x97FF
    0x11, 0x10, 0x88,   // 01AE  ld de,0x8810
    0x01, 0xF0, 0x0F,   // 01B1  ld bc,0x0FF0
    0xCD, 0x36, 0x02,   // 01B4  call copy
    0x21, 0x00, 0x58,   // 01B7  ld hl,0x5800  ; tile 128: file 0x9800, shown from 0x8800
    0x11, 0x00, 0x88,   // 01BA  ld de,0x8800
    0x01, 0x10, 0x00,   // 01BD  ld bc,16
    0xCD, 0x36, 0x02,   // 01C0  call copy
    0x3E, 0x01,         // 01C3  ld a,1
    0xEA, 0x00, 0x20,   // 01C5  ld (0x2000),a  ; bank 1 again: file 0x4000..0x7FFF
    0x21, 0xAD, 0x60,   // 01C8  ld hl,0x60AD  ; level 1's map
    0x11, 0x00, 0x98,   // 01CB  ld de,0x9800  ; background map, top left
    0x0E, 0x08,         // 01CE  ld c,8
    // map_row:
    0x06, 0x09,         // 01D0  ld b,9
    // map_cell:
    0xC5,               // 01D2  push bc
    0x2A,               // 01D3  ld a,(hl+)
    0xE5,               // 01D4  push hl
    0xFE, 0x09,         // 01D5  cp 9
    0x20, 0x02,         // 01D7  jr nz,own_entry
    0x3E, 0x20,         // 01D9  ld a,32  ; metatile 9 takes entry 32
    // own_entry:
    0x6F,               // 01DB  ld l,a
    0x26, 0x00,         // 01DC  ld h,0
    0x29,               // 01DE  add hl,hl
    0x29,               // 01DF  add hl,hl
    0x01, 0xFE, 0x3C,   // 01E0  ld bc,0x3CFE  ; metatile table
    0x09,               // 01E3  add hl,bc
    0xD5,               // 01E4  push de
    0x2A,               // 01E5  ld a,(hl+)  ; top left
    0x12,               // 01E6  ld (de),a
    0x13,               // 01E7  inc de
    0x2A,               // 01E8  ld a,(hl+)  ; top right
    0x12,               // 01E9  ld (de),a
    0x7B,               // 01EA  ld a,e
    0xC6, 0x1F,         // 01EB  add a,31
    0x5F,               // 01ED  ld e,a
    0x7A,               // 01EE  ld a,d
    0xCE, 0x00,         // 01EF  adc a,0
    0x57,               // 01F1  ld d,a
    0x2A,               // 01F2  ld a,(hl+)  ; bottom left
    0x12,               // 01F3  ld (de),a
    0x13,               // 01F4  inc de
    0x7E,               // 01F5  ld a,(hl)  ; bottom right
    0x12,               // 01F6  ld (de),a
    0xD1,               // 01F7  pop de
    0x13,               // 01F8  inc de
    0x13,               // 01F9  inc de
    0xE1,               // 01FA  pop hl
    0xC1,               // 01FB  pop bc
    0x05,               // 01FC  dec b
    0x20, 0xD3,         // 01FD  jr nz,map_cell
    0x7B,               // 01FF  ld a,e  ; next metatile row: two map rows down
    0xC6, 0x2E,         // 0200  add a,46
    0x5F,               // 0202  ld e,a
    0x7A,               // 0203  ld a,d
    0xCE, 0x00,         // 0204  adc a,0
    0x57,               // 0206  ld d,a
    0x0D,               // 0207  dec c
    0x20, 0xC6,         // 0208  jr nz,map_row
    0x3E, 0x87,         // 020A  ld a,0x87
    0xE0, 0x40,         // 020C  ldh (0x40),a  ; LCD on: background from 0x9800 with tiles at 0x8800..0x97FF, 8x16 sprites
    0xFB,               // 020E  ei
    0x06, 0x08,         // 020F  ld b,0x08  ; Start counts as held until released
    // wait_key:
    0x76,               // 0211  halt
    0x00,               // 0212  nop
    0x3E, 0x10,         // 0213  ld a,0x10
    0xE0, 0x00,         // 0215  ldh (0x00),a  ; P1: read the buttons
    0xF0, 0x00,         // 0217  ldh a,(0x00)
    0xF0, 0x00,         // 0219  ldh a,(0x00)
    0x2F,               // 021B  cpl
    0xE6, 0x08,         // 021C  and 0x08  ; Start
    0x4F,               // 021E  ld c,a
    0xA8,               // 021F  xor b
    0xA1,               // 0220  and c  ; pressed since the last look
    0x41,               // 0221  ld b,c
    0x28, 0xED,         // 0222  jr z,wait_key
    0xC3, 0x9F, 0x01,   // 0224  jp rebuild
    // lcd_off:  ; in vertical blank, as the hardware needs
    0xF0, 0x40,         // 0227  ldh a,(0x40)
    0xCB, 0x7F,         // 0229  bit 7,a
    0xC8,               // 022B  ret z
    // wait_vblank:
    0xF0, 0x44,         // 022C  ldh a,(0x44)
    0xFE, 0x90,         // 022E  cp 144
    0x38, 0xFA,         // 0230  jr c,wait_vblank
    0xAF,               // 0232  xor a
    0xE0, 0x40,         // 0233  ldh (0x40),a
    0xC9,               // 0235  ret
    // copy:  ; bc bytes from hl to de
    0x2A,               // 0236  ld a,(hl+)
    0x12,               // 0237  ld (de),a
    0x13,               // 0238  inc de
    0x0B,               // 0239  dec bc
    0x78,               // 023A  ld a,b
    0xB1,               // 023B  or c
    0x20, 0xF8,         // 023C  jr nz,copy
    0xC9,               // 023E  ret
};
}  // namespace

std::vector<ProgramPiece> DemoProgram() {
    return {{0x0040, kVblankHandler}, {0x0048, kLineHandler}, {kProgramStart, kMain}};
}

}  // namespace mossgrove::demo
