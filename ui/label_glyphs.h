#pragma once
// The ammunition label's pixels: its text in black on white, exactly as Qt's
// drawText(rect, flags, text) lays it out, kept in an image of the label's size that
// the playfield copies from whenever it repaints part of the label.
//
// The usual text is fixed words followed by a number ("残り弾数： 39"), and it changes with
// every shot. For those, the words and each character a number can hold are shaped once,
// and a new number is drawn from those glyphs through fixed arrays and a painter that
// stays open, so a new count allocates nothing. Before the glyphs are trusted for a set of
// words, the result is compared, pixel for pixel, with drawText over texts that hold every
// pair of those characters; where it differs, or for any other text, drawText draws it.
//
// Faster still, and the same pixels: the words are drawn once into a picture of their own,
// and each number character once into a cell (its inked pixels, drawn alone on white at
// that position within a pixel). A new count copies the words and then the cells; a glyph
// blended onto white leaves exactly its cell. Only where two characters' inks would meet
// (the blend there depends on both) is the whole text drawn from the glyphs as above.
#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QRawFont>
#include <QSize>
#include <QString>
#include <QStringView>
#include <array>
#include <memory>

namespace tovarin::ui {

class LabelGlyphs {
 public:
  // A label of `size` whose text is laid out with drawText(QRect({0, 0}, size), flags, text).
  LabelGlyphs(const QFont& font, QSize size, int flags);
  LabelGlyphs(const LabelGlyphs&) = delete;
  LabelGlyphs& operator=(const LabelGlyphs&) = delete;

  // Draws `text` and returns the label's pixels (RGB32, of the label's size).
  const QImage& render(QStringView text);
  const QImage& image() const { return image_; }
  // Whether the last text was drawn from the shaped glyphs rather than by drawText.
  bool lastFromGlyphs() const { return lastFromGlyphs_; }
  // Whether it was copied from the words' picture and the characters' cells.
  bool lastFromCells() const { return lastFromCells_; }

  // The characters a number can hold after the words.
  static constexpr char16_t kNumberChars[] = u" -.0123456789";
  static constexpr int kNumberCharCount = int(sizeof(kNumberChars) / sizeof(char16_t)) - 1;

 private:
  struct Glyph {
    int font = 0;  // in fonts_
    quint32 index = 0;
    QPointF at;
    qreal advance = 0;
  };
  // Positions are in 64ths of a pixel (the fonts' own unit): a character can stand at 64
  // places within a pixel, and may look different at each.
  static constexpr int kPhases = 64;
  // One number character at one place within a pixel, drawn alone: the box of the pixels
  // its glyph touches at all (relative to the whole pixel at or before its position), and
  // what each becomes on white, 0 for those it does not touch (drawn white on black, even
  // the faintest edge shows). Made when first met, into room set aside when the words are
  // shaped, so a new count never allocates.
  struct Cell {
    bool made = false;
    bool fits = true;  // within the room set aside
    QRect box;
  };
  struct Shaped {
    QString words;
    bool usable = false;
    QList<Glyph> wordGlyphs;
    qreal numberStart = 0;
    std::array<Glyph, kNumberCharCount> numberGlyphs{};
    QImage wordsImage;  // the words alone, on white
    // Only where the number's positions fall on 64ths of a pixel and every glyph fits its
    // cell; and given up if the check against drawText finds a difference.
    bool cellsUsable = false;
    std::array<Cell, kNumberCharCount * kPhases> cells{};
    qsizetype cellRoom = 0;  // pixels each cell may take
    std::unique_ptr<QRgb[]> cellPixels;
  };
  // Few sets of words are ever shaped: a label that keeps changing its words is drawn
  // by drawText rather than checked again and again.
  static constexpr int kMaxShaped = 4;
  // Glyphs in one label; the box holds far fewer.
  static constexpr int kMaxGlyphs = 64;

  bool prepare(Shaped& shaped);
  // Lays out the words' and the number's glyphs; false when they might not stay on one
  // line (only drawText knows where a wider text wraps) or are too many.
  bool compose(Shaped& shaped, QStringView number);
  void drawComposed(QImage& into, QPainter& painter);
  // The composed text from the words' picture and the cells; false where inks meet.
  bool copyComposed(QImage& into);
  void prepareCells(Shaped& shaped);
  const Cell& cellFor(Shaped& shaped, int numberChar, int phase);
  // Draws the character alone into the two cell pictures and gives the box it touched there.
  QRect touchedBox(const Shaped& shaped, int numberChar, int phase);
  void drawGlyphs(QPainter& painter);
  void drawByDrawText(QImage& into, QPainter& painter, QStringView text) const;
  static void fillWhite(QImage& image);
  int fontIndex(const QRawFont& font);

  QFont font_;
  QSize size_;
  int flags_;
  QImage image_;
  QPainter painter_;  // open on image_ for as long as it lives
  bool lastFromGlyphs_ = false;
  bool lastFromCells_ = false;

  std::array<Shaped, kMaxShaped> shaped_;
  int shapedCount_ = 0;
  QList<QRawFont> fonts_;
  // What compose laid out, in drawing order.
  std::array<int, kMaxGlyphs> glyphFont_{};
  std::array<quint32, kMaxGlyphs> glyphIndex_{};
  std::array<QPointF, kMaxGlyphs> glyphAt_{};
  int glyphCount_ = 0;
  // What compose laid out, in the shaped set's terms: the set, and each number character.
  Shaped* composed_ = nullptr;
  std::array<int, kMaxGlyphs> numberChar_{};
  int wordGlyphCount_ = 0;
  // Where cells are drawn, a line's height from every edge (made with the first cell).
  QImage cellOnWhite_, cellTouched_;
  QPainter cellOnWhitePainter_, cellTouchedPainter_;  // open on those for as long as they live
  QGlyphRun run_;
};

}  // namespace tovarin::ui
