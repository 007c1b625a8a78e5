// The terminal key decoder: byte strings of the usual terminals to PC key codes, the Esc
// timing, sequences arriving in pieces, and bytes that must never turn into characters.
#include "host/key_decoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/terminal_charset.h"

namespace {

PcKey Char(uint8_t code) { return {code, 0}; }
PcKey Ext(uint8_t scan) { return {0, scan}; }
// A character code page 437 lacks: '?' carrying its code point.
PcKey Lacking(char32_t codePoint) { return {'?', 0, codePoint}; }

// Empties the queue in arrival order. Mouse events are taken and thrown away, so a test that cares
// about them has to read the queue itself.
std::vector<PcKey> Drain(KeyDecoder& decoder) {
  std::vector<PcKey> keys;
  while (decoder.HasEvent()) {
    const InputEvent event = decoder.TakeEvent();
    if (event.kind == InputKind::Key) keys.push_back(event.key);  // mouse reports: see below
  }
  return keys;
}

// All bytes at once, then enough quiet time for anything unfinished to be resolved.
std::vector<PcKey> DecodeAll(const std::string& bytes) {
  // A new decoder for each string, so that a sequence left unfinished by one case cannot swallow
  // the start of the next.
  KeyDecoder decoder;
  decoder.Feed(bytes, 1000);
  // Reaching the deadline exactly is enough. Without this call a trailing Esc would still be held
  // back and the "Esc alone" case would come out empty.
  decoder.Expire(1000 + kEscapeTimeoutMs);
  return Drain(decoder);
}

std::string Show(const std::vector<PcKey>& keys) {
  std::string text;
  for (const PcKey& key : keys) {
    text += "{" + std::to_string(key.code) + "," + std::to_string(key.scan);
    if (key.unicode != 0) text += ",U+" + std::to_string(static_cast<uint32_t>(key.unicode));
    text += "}";
  }
  return text;
}

// The bytes are built from a literal, which ends at its first zero byte, so a case containing byte
// 0 cannot be written in this table. Strings such as "\x1b" "a" are split because a hex escape
// takes in every hex digit that follows it.
struct Case {
  const char* name;
  std::string bytes;
  std::vector<PcKey> keys;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"letters and digits", "aZ7 ", {Char('a'), Char('Z'), Char('7'), Char(' ')}},
      {"Enter as CR", "\r", {Char(13)}},
      {"Enter as LF", "\n", {Char(13)}},
      {"Backspace as DEL", "\x7f", {Char(8)}},
      {"Backspace as BS", "\b", {Char(8)}},
      {"Tab", "\t", {Char(9)}},
      {"Ctrl-C", "\x03", {Char(3)}},
      {"Ctrl-A and Ctrl-Z", "\x01\x1a", {Char(1), Char(26)}},
      {"Esc alone", "\x1b", {Char(27)}},
      {"two Esc alone", "\x1b\x1b", {Char(27), Char(27)}},
      {"Alt+N", "\x1bn", {Ext(49)}},
      {"Alt+shifted N", "\x1bN", {Ext(49)}},
      {"Alt+A and Alt+Z",
       "\x1b"
       "a\x1bz",
       {Ext(30), Ext(44)}},
      {"Alt+1 and Alt+0",
       "\x1b"
       "1\x1b"
       "0",
       {Ext(120), Ext(129)}},
      {"Alt+O alone", "\x1bO", {Ext(24)}},
      {"Alt with a key without a PC code", "\x1b;x", {Char('x')}},
      {"F1 xterm", "\x1bOP", {Ext(59)}},
      {"F1 vt220", "\x1b[11~", {Ext(59)}},
      {"F1 linux console", "\x1b[[A", {Ext(59)}},
      {"F4 xterm", "\x1bOS", {Ext(62)}},
      {"F5 vt220 and linux console", "\x1b[15~\x1b[[E", {Ext(63), Ext(63)}},
      {"F6 to F10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {Ext(64), Ext(65), Ext(66), Ext(67), Ext(68)}},
      {"F11 and F12", "\x1b[23~\x1b[24~", {Ext(133), Ext(134)}},
      // F1 to F10 with Shift (84 to 93), Ctrl (94 to 103) or Alt (104 to 113).
      {"Shift-F1 to F4, xterm", "\x1b[1;2P\x1b[1;2Q\x1b[1;2R\x1b[1;2S", {Ext(84), Ext(85), Ext(86), Ext(87)}},
      {"Shift-F5 and Shift-F10, xterm", "\x1b[15;2~\x1b[21;2~", {Ext(88), Ext(93)}},
      {"Ctrl-F1 and Ctrl-F10, xterm", "\x1b[1;5P\x1b[21;5~", {Ext(94), Ext(103)}},
      {"Alt-F1 and Alt-F10, xterm", "\x1b[1;3P\x1b[21;3~", {Ext(104), Ext(113)}},
      {"Meta counts as Alt", "\x1b[1;9P", {Ext(104)}},
      {"Alt before Ctrl before Shift", "\x1b[1;6Q\x1b[1;7R\x1b[17;4~", {Ext(95), Ext(106), Ext(109)}},
      {"Shift-F1 and Ctrl-F4, older xterm", "\x1bO2P\x1bO5S", {Ext(84), Ext(97)}},
      {"Shift-F1, VT220 numbering", "\x1b[11;2~", {Ext(84)}},
      {"Shift-F3 and Shift-F10, rxvt and linux console", "\x1b[25~\x1b[34~", {Ext(86), Ext(93)}},
      {"Shift-F5 to F9, rxvt and linux console",
       "\x1b[28~\x1b[29~\x1b[31~\x1b[32~\x1b[33~",
       {Ext(88), Ext(89), Ext(90), Ext(91), Ext(92)}},
      {"rxvt's and the linux console's Shift-F1 is their F11", "\x1b[23~", {Ext(133)}},
      {"Ctrl-F1 and Ctrl-F10, rxvt", "\x1b[11^\x1b[21^", {Ext(94), Ext(103)}},
      {"Ctrl-Shift-F3, rxvt, as Ctrl-F3", "\x1b[25^\x1b[13@", {Ext(96), Ext(96)}},
      {"Alt-F1 and Alt-Shift-F3, rxvt", "\x1b\x1b[11~\x1b\x1b[25~", {Ext(104), Ext(106)}},
      {"Alt-F1 as Esc and an application F1", "\x1b\x1bOP", {Ext(104)}},
      {"modifiers leave F11, F12 and the cursor keys as they are",
       "\x1b[23;2~\x1b[24;5~\x1b[1;3D\x1b[5;2~",
       {Ext(133), Ext(134), Ext(75), Ext(73)}},
      {"the linux console's F1 to F5 carry no modifier", "\x1b[[A\x1b[[E", {Ext(59), Ext(63)}},
      {"Up normal, application, modified", "\x1b[A\x1bOA\x1b[1;5A", {Ext(72), Ext(72), Ext(72)}},
      {"Up rxvt Ctrl, Shift, Alt", "\x1bOa\x1b[a\x1b\x1b[A", {Ext(72), Ext(72), Ext(72)}},
      {"Down Left Right", "\x1b[B\x1b[D\x1bOC", {Ext(80), Ext(75), Ext(77)}},
      {"Home in four forms", "\x1b[H\x1bOH\x1b[1~\x1b[7~", {Ext(71), Ext(71), Ext(71), Ext(71)}},
      {"End in four forms", "\x1b[F\x1bOF\x1b[4~\x1b[8~", {Ext(79), Ext(79), Ext(79), Ext(79)}},
      {"PgUp plain, Ctrl xterm, Ctrl rxvt", "\x1b[5~\x1b[5;5~\x1b[5^", {Ext(73), Ext(73), Ext(73)}},
      {"PgDn", "\x1b[6~", {Ext(81)}},
      {"Ins plain and rxvt Shift", "\x1b[2~\x1b[2$", {Ext(82), Ext(82)}},
      {"Del plain and with Shift", "\x1b[3~\x1b[3;2~", {Ext(83), Ext(83)}},
      {"Shift-Tab", "\x1b[Z", {Ext(15)}},
      {"application keypad", "\x1bOM\x1bOp\x1bOy\x1bOk", {Char(13), Char('0'), Char('9'), Char('+')}},
      {"UTF-8 e acute", "\xc3\xa9", {Char(130)}},
      {"UTF-8 u umlaut and box corner", "\xc3\xbc\xe2\x94\x8c", {Char(129), Char(218)}},
      {"a character code page 437 lacks",
       "\xe2\x82\xac"
       "x",
       {Lacking(0x20AC), Char('x')}},
      {"one it has only as a control code's picture: section sign", "\xc2\xa7", {Lacking(0xA7)}},
      {"a C1 control character is no text",
       "\xc2\x85"
       "x",
       {Char('x')}},
      {"unknown CSI dropped whole", "\x1b[99~x", {Char('x')}},
      {"terminal reply dropped whole", "\x1b[?1;2cx", {Char('x')}},
      {"cursor report is not F3", "\x1b[12;40Rx", {Char('x')}},
      {"mouse report gives no key", "\x1b[<0;10;5Mx", {Char('x')}},
      {"older mouse report gives no key, not even its bytes", "\x1b[M !%x", {Char('x')}},
      {"focus report dropped whole", "\x1b[Ix", {Char('x')}},
      {"bracketed paste keeps the text", "\x1b[200~hi\x1b[201~", {Char('h'), Char('i')}},
      {"unknown SS3 dropped whole", "\x1bOzx", {Char('x')}},
      {"Alt with a UTF-8 character dropped whole", "\x1b\xc3\xa9x", {Char('x')}},
      {"a sequence broken off by Ctrl-C", "\x1b[1\x03", {Char(3)}},
      {"stray continuation byte", "\xa9x", {Char('x')}},
      {"invalid lead byte", "\xffx", {Char('x')}},
      {"lead byte without its continuation", "\xc3x", {Char('x')}},
      {"overlong encoding of a slash", "\xc0\xafx", {Char('x')}},
      {"unfinished CSI at the end", "\x1b[1;", {}},
      {"overlong sequence dropped whole", "\x1b[" + std::string(100, '1') + "~x", {Char('x')}},
  };
  return cases;
}

TEST(KeyDecoder, DecodesTheTerminalsSequencesToPcKeys) {
  for (const Case& c : Cases()) {
    // EXPECT rather than ASSERT, so one run names every failing case.
    EXPECT_EQ(Show(DecodeAll(c.bytes)), Show(c.keys)) << c.name;
  }
}

// GNU screen (and tmux) hold a lone Esc for their own escape time, 300 ms (500), and when the
// next key comes meanwhile they send the Esc and its sequence in one write. Under them a doubled
// Esc before a sequence is the Esc key and then that key; elsewhere (rxvt) it is Alt and the key.
TEST(KeyDecoder, UnderAMultiplexerAHeldEscAndTheNextKeyAreTwoKeys) {
  struct Timed {
    const char* name;
    std::vector<std::pair<long, std::string>> writes;  // when each write arrived, and its bytes
    std::vector<PcKey> keys;
  };
  const std::vector<Timed> cases = {
      // Esc, then F1 50 ms later: screen sends nothing at the Esc, then all at once.
      {"Esc and F1 within screen's time", {{1050, "\x1b\x1bOP"}}, {Char(27), Ext(59)}},
      {"Esc and F5 (screen's F5 is a CSI key)", {{1050, "\x1b\x1b[15~"}}, {Char(27), Ext(63)}},
      {"Esc and F10", {{1120, "\x1b\x1b[21~"}}, {Char(27), Ext(68)}},
      {"Esc and Up in application mode", {{1030, "\x1b\x1bOA"}}, {Char(27), Ext(72)}},
      // Esc, and F1 only after screen's 300 ms: the Esc comes alone, then F1 on its own.
      {"Esc alone after screen's time, then F1", {{1300, "\x1b"}, {1400, "\x1bOP"}}, {Char(27), Ext(59)}},
      {"Alt+digit is still Alt+digit",
       {{1050,
         "\x1b"
         "5"}},
       {Ext(124)}},
      {"tmux's own Alt-F1", {{1050, "\x1b[1;3P"}}, {Ext(104)}},
  };
  for (const Timed& c : cases) {
    KeyDecoder decoder(std::nullopt, KeyQuirks{true, false});
    for (const auto& [at, bytes] : c.writes) {
      decoder.Expire(at);
      decoder.Feed(bytes, at);
    }
    decoder.Expire(c.writes.back().first + kEscapeTimeoutMs);
    EXPECT_EQ(Show(Drain(decoder)), Show(c.keys)) << c.name;
  }
  // The same bytes from rxvt, which is no multiplexer: Alt with the key.
  EXPECT_EQ(Show(DecodeAll("\x1b\x1bOP")), Show({Ext(104)}));
}

// xterm's 8-bit meta: Alt+digit arrives as the digit with its high bit set (U+00B0 to U+00B9 in
// UTF-8, the bytes 0xB0 to 0xB9 in a single-byte charset). With meta digits each carries its
// Alt+digit scan code beside its own character; without, it is the character alone.
TEST(KeyDecoder, EightBitMetaDigitsCarryTheirAltDigitWhereAsked) {
  struct MetaCase {
    const char* name;
    std::string bytes;
    std::vector<PcKey> withMeta;
    std::vector<PcKey> without;
  };
  const std::vector<MetaCase> cases = {
      {"Alt+5 as µ", "\xc2\xb5", {PcKey{0xE6, 124}}, {Char(0xE6)}},
      {"Alt+0 as °", "\xc2\xb0", {PcKey{0xF8, 129}}, {Char(0xF8)}},
      {"Alt+2 as ²", "\xc2\xb2", {PcKey{0xFD, 121}}, {Char(0xFD)}},
      {"Alt+3 as ³, which code page 437 lacks", "\xc2\xb3", {PcKey{'?', 122, 0xB3}}, {Lacking(0xB3)}},
      {"Alt+9 as ¹", "\xc2\xb9", {PcKey{'?', 128, 0xB9}}, {Lacking(0xB9)}},
      {"a neighbour that is no digit: º", "\xc2\xba", {Char(0xA7)}, {Char(0xA7)}},
  };
  for (const MetaCase& c : cases) {
    KeyDecoder meta(std::nullopt, KeyQuirks{false, true});
    meta.Feed(c.bytes, 1000);
    EXPECT_EQ(Show(Drain(meta)), Show(c.withMeta)) << c.name;
    EXPECT_EQ(Show(DecodeAll(c.bytes)), Show(c.without)) << c.name << " without meta digits";
  }
  const std::optional<SingleByteKeys> latin1 = SingleByteKeysOf("ISO-8859-1");
  ASSERT_TRUE(latin1.has_value());
  KeyDecoder meta(latin1, KeyQuirks{false, true});
  meta.Feed("\xb5\xb1", 1000);
  EXPECT_EQ(Show(Drain(meta)), Show({PcKey{0xE6, 124}, PcKey{0xF1, 120}})) << "Latin-1 bytes";
}

TEST(KeyDecoder, EscAloneIsSeenOnlyAfterTheQuietTime) {
  KeyDecoder decoder;
  decoder.Feed("\x1b", 100);
  // An ASSERT, because the next line dereferences the optional.
  ASSERT_TRUE(decoder.Deadline().has_value());
  EXPECT_EQ(*decoder.Deadline(), 100 + kEscapeTimeoutMs);
  // One millisecond short of the deadline the Esc must still be held, since a following byte could
  // make it Alt or a longer sequence.
  decoder.Expire(100 + kEscapeTimeoutMs - 1);
  EXPECT_FALSE(decoder.HasEvent());
  decoder.Expire(100 + kEscapeTimeoutMs);
  EXPECT_EQ(Show(Drain(decoder)), Show({Char(27)}));
  // With nothing pending there must be no deadline left.
  EXPECT_FALSE(decoder.Deadline().has_value());
  decoder.Feed("x", 200);
  EXPECT_EQ(Show(Drain(decoder)), Show({Char('x')}));
}

TEST(KeyDecoder, EscFollowedQuicklyIsAlt) {
  KeyDecoder decoder;
  decoder.Feed("\x1b", 100);
  // Only 10 ms have passed, so the Esc stays pending and joins the x: Alt+X is scan code 45.
  decoder.Expire(110);
  decoder.Feed("x", 110);
  EXPECT_EQ(Show(Drain(decoder)), Show({Ext(45)}));
}

TEST(KeyDecoder, EscFollowedAfterTheQuietTimeIsTwoKeys) {
  KeyDecoder decoder;
  decoder.Feed("\x1b", 100);
  // This is 30 ms after the Esc. A timeout of 30 ms or less settles it here as a key of its own,
  // and the x finds no Esc to join.
  decoder.Expire(130);
  decoder.Feed("x", 140);
  EXPECT_EQ(Show(Drain(decoder)), Show({Char(27), Char('x')}));
}

TEST(KeyDecoder, JoinsSequencesThatArriveInPieces) {
  KeyDecoder decoder;
  decoder.Feed("\x1b", 0);
  decoder.Expire(5);
  decoder.Feed("[2", 5);
  decoder.Expire(15);
  decoder.Feed("4", 15);
  // It is also 30 ms after the first byte, so this holds only if each new piece starts the quiet
  // time afresh. It needs a timeout above 15 ms.
  decoder.Expire(30);  // 15 ms after the last byte: still waiting
  EXPECT_FALSE(decoder.HasEvent());
  decoder.Feed("~", 35);
  EXPECT_EQ(Show(Drain(decoder)), Show({Ext(134)}));

  // A UTF-8 character cut between its two bytes is held in the same way: C3 and A9 together are é,
  // code 130.
  decoder.Feed("\xc3", 100);
  decoder.Expire(110);
  decoder.Feed("\xa9", 110);
  EXPECT_EQ(Show(Drain(decoder)), Show({Char(130)}));
}

TEST(KeyDecoder, AnUnfinishedSequenceLeavesNothingBehindAfterTheQuietTime) {
  KeyDecoder decoder;
  decoder.Feed("\x1b[1;", 0);
  decoder.Expire(kEscapeTimeoutMs);
  EXPECT_FALSE(decoder.HasEvent());
  EXPECT_FALSE(decoder.Deadline().has_value());
  // Had the start of the sequence been kept, this A would complete it as a cursor Up, scan code
  // 72.
  decoder.Feed("A", 100);  // typed on its own later: the letter
  EXPECT_EQ(Show(Drain(decoder)), Show({Char('A')}));
}

TEST(KeyDecoder, AnOverlongSequenceStopsBeingDroppedAfterTheQuietTime) {
  KeyDecoder decoder;
  // The decoder is now discarding until a final byte comes. The letter a is itself a valid final
  // byte, so without the timeout it would be swallowed as the end of the sequence.
  decoder.Feed("\x1b[" + std::string(100, '1'), 0);  // cut off before its final byte
  decoder.Expire(kEscapeTimeoutMs);
  decoder.Feed("a", 1000);  // typed on its own much later: the letter, not the sequence's end
  EXPECT_EQ(Show(Drain(decoder)), Show({Char('a')}));
}

// The length 2 is given explicitly because a string made from the bare literal would stop at the
// zero byte and be empty.
TEST(KeyDecoder, CtrlAtIsThePcsCtrl2NotAnExtendedKeyWithoutScanCode) {
  // A code 0 with scan 0 would leave a 0 pending that the next reader takes for another
  // extended key, swallowing the key typed after it.
  EXPECT_EQ(Show(DecodeAll(std::string("\0a", 2))), Show({Ext(3), Char('a')}));
}

}  // namespace

namespace {

// Reports and keys are kept in separate lists, so a case does not check their order relative to
// each other. In the older form each byte carries its number plus 32: space, ! and ' are 32, 33
// and 39, which gives button 0, column 1, row 7. The SGR form writes decimal numbers and tells
// press from release by its last letter, M or m.
struct MouseCase {
  std::string name;
  std::string bytes;
  std::vector<MouseReport> reports;
  std::vector<PcKey> keys;  // what else the bytes came to
};

std::string ShowReports(const std::vector<MouseReport>& reports) {
  std::string text;
  for (const MouseReport& r : reports) {
    text += "{" + std::to_string(r.button) + "," + std::to_string(r.column) + "," + std::to_string(r.row) +
            (r.pressed ? ",press}" : ",release}");
  }
  return text;
}

TEST(KeyDecoder, DecodesMouseReportsApartFromKeys) {
  const std::vector<MouseCase> cases = {
      {"SGR press and release of the left button",
       "\x1b[<0;12;7M\x1b[<0;12;7m",
       {{0, 12, 7, true}, {0, 12, 7, false}},
       {}},
      {"SGR with Ctrl held, beyond column 95", "\x1b[<16;200;30M", {{16, 200, 30, true}}, {}},
      {"SGR wheel", "\x1b[<64;1;1M", {{64, 1, 1, true}}, {}},
      {"older report: 32 added to each number", "\x1b[M !'", {{0, 1, 7, true}}, {}},
      {"older report of a release", "\x1b[M#!'", {{3, 1, 7, false}}, {}},
      {"a key on each side", "a\x1b[<0;3;4Mb", {{0, 3, 4, true}}, {Char('a'), Char('b')}},
      {"SGR with two numbers only is dropped", "\x1b[<0;3Mx", {}, {Char('x')}},
      {"SGR with four numbers is dropped", "\x1b[<0;3;4;5Mx", {}, {Char('x')}},
      {"SGR with an empty number is dropped", "\x1b[<0;;4Mx", {}, {Char('x')}},
      {"SGR at column 0 lies off the screen: dropped", "\x1b[<0;0;4Mx", {}, {Char('x')}},
      {"older report below column 1: dropped", "\x1b[M  'x", {}, {Char('x')}},
  };
  for (const MouseCase& c : cases) {
    KeyDecoder decoder;
    decoder.Feed(c.bytes, 1000);
    decoder.Expire(1000 + kEscapeTimeoutMs);
    std::vector<MouseReport> reports;
    std::vector<PcKey> keys;
    while (decoder.HasEvent()) {
      const InputEvent event = decoder.TakeEvent();
      if (event.kind == InputKind::Mouse) reports.push_back(event.mouse);
      if (event.kind == InputKind::Key) keys.push_back(event.key);
    }
    EXPECT_EQ(ShowReports(reports), ShowReports(c.reports)) << c.name;
    EXPECT_EQ(Show(keys), Show(c.keys)) << c.name;
  }
}

TEST(KeyDecoder, AMouseReportInPiecesWaitsForItsEnd) {
  KeyDecoder decoder;
  decoder.Feed("\x1b[<0;1", 100);
  // The cut falls inside the column number: 1 and 0 must join to 10. The pieces come 10 ms apart,
  // within the quiet time.
  decoder.Feed("0;7", 110);
  EXPECT_FALSE(decoder.HasEvent());
  decoder.Feed("M", 120);
  ASSERT_TRUE(decoder.HasEvent());
  const InputEvent event = decoder.TakeEvent();
  EXPECT_EQ(event.kind, InputKind::Mouse);
  EXPECT_EQ(ShowReports({event.mouse}), "{0,10,7,press}");
}

// The low two bits of the button number name the button, with 0 for left; 4 and 16 are Shift and
// Ctrl, 32 is motion and 64 the wheel. Both 32 and 64 have zero low bits, so testing those bits
// alone would take a drag or a wheel turn for a left click.
TEST(KeyDecoder, OnlyALeftPressWithoutMotionOrWheelIsAClick) {
  EXPECT_TRUE(IsLeftClick({0, 1, 1, true}));
  EXPECT_TRUE(IsLeftClick({4 | 16, 1, 1, true}));  // with Shift and Ctrl
  EXPECT_FALSE(IsLeftClick({0, 1, 1, false}));
  EXPECT_FALSE(IsLeftClick({2, 1, 1, true}));
  EXPECT_FALSE(IsLeftClick({32, 1, 1, true}));
  EXPECT_FALSE(IsLeftClick({64, 1, 1, true}));
}

}  // namespace

// A terminal in a single-byte charset sends one byte a character: each becomes its code page
// 437 code, or '?' carrying its character where the code page lacks it, and UTF-8 rules no
// longer apply; a C1 control byte is no character.
TEST(KeyDecoderCharsets, ASingleByteCharsetsCharactersBecomeTheirCodePage437Codes) {
  const std::optional<SingleByteKeys> latin1 = SingleByteKeysOf("ISO-8859-1");
  ASSERT_TRUE(latin1.has_value()) << "iconv lacks ISO-8859-1";
  KeyDecoder decoder(latin1);
  // é ç, then ¤ (none in code page 437), then C1's NEL, then Alt+é (dropped as in UTF-8), then x.
  decoder.Feed("caf\xe9\xe7\xa4\x85\x1b\xe9x", 1000);
  decoder.Expire(1000 + kEscapeTimeoutMs);
  EXPECT_EQ(Show(Drain(decoder)),
            Show({Char('c'), Char('a'), Char('f'), Char(0x82), Char(0x87), Lacking(0xA4), Char('x')}));
}

// EUC-JP can need more than one byte for a character, so no table from single bytes to keys can
// describe it, and the lookup gives no value.
TEST(KeyDecoderCharsets, UnicodeAndMultiByteCharsetsAreReadAsUtf8) {
  EXPECT_FALSE(SingleByteKeysOf("UTF-8").has_value());
  EXPECT_FALSE(SingleByteKeysOf("EUC-JP").has_value());
  // The default decoder reads UTF-8: é is two bytes.
  EXPECT_EQ(Show(DecodeAll("\xc3\xa9")), Show({Char(0x82)}));
}
