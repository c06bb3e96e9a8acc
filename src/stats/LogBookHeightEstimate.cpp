/*
 * Estimates log book row heights from character counts instead of laying out text. prepare stores
 * every slice's paragraph lengths in one flat vector, with one start offset per slice plus a
 * closing offset. A row's paragraphs therefore lie between its own offset and the next one.
 * rowHeight reads that table, and a second overload measures a single slice directly. height
 * converts paragraph and tag lengths into lines by using the average character width of one font,
 * measured once for each size.
 */
#include "stats/LogBookHeightEstimate.h"

#include "engine/FullTimeSlice.h"
#include "platform/drawing/SystemFont.h"
#include "platform/richtext/RichText.h"
#include "stats/LogBookColumnView.h"
#include "stats/LogBookTableViewController.h"

#include <QFontMetricsF>

#include <algorithm>

namespace kr {

namespace {

struct Metrics {
  double characterWidth;
  double lineHeight;
};

Metrics measure(double size) {
  const QFontMetricsF font(namedFontOrSystemFont(QStringLiteral("Helvetica"), size));
  // The average width is held at one or more so charactersPerLine never divides by zero.
  return Metrics{std::max(1.0, font.averageCharWidth()), font.lineSpacing()};
}

// The objective's usual type: Helvetica 12.
const Metrics& metrics() {
  static const Metrics measured = measure(12.0);
  return measured;
}

// The tags' type: Helvetica 11.
const Metrics& tagMetrics() {
  static const Metrics measured = measure(11.0);
  return measured;
}

// Lines of `length` characters at `perLine` to a line.
quint64 linesOf(quint64 length, quint64 perLine) {
  // Ceiling division, at least one line, so an empty paragraph still takes a line: 50 characters
  // at 36 per line give 2.
  return std::max<quint64>(1, (length + perLine - 1) / perLine);
}

// Characters of average width to a line `width` wide, less what word
// wrapping leaves at the ends.
quint64 charactersPerLine(double width, const Metrics& type) {
  // A width of 280 with characters 7 wide gives 280 × 0.9 / 7 = 36.
  return std::max<quint64>(1, quint64(std::max(1.0, width) * 0.9 / type.characterWidth));
}

} // namespace

// Starts from an empty table each time, so a second prepare replaces the first.
void LogBookHeightEstimate::prepare(const std::vector<const FullTimeSlice*>& slices) {
  clear();
  firstLength_.reserve(slices.size() + 1);
  lengths_.reserve(slices.size() * 2);
  tagged_.reserve(slices.size());
  tagLength_.reserve(slices.size());
  for (const FullTimeSlice* slice : slices) {
    firstLength_.push_back(quint32(lengths_.size()));
    addParagraphLengths(slice->objective(), lengths_);
    tagged_.push_back(!slice->tagString().isEmpty());
    tagLength_.push_back(shownTagLength(slice->tagString()));
  }
  // The closing offset lets the last row's paragraph count be found like any other's.
  firstLength_.push_back(quint32(lengths_.size()));
  prepared_ = true;
}

void LogBookHeightEstimate::clear() {
  firstLength_.clear();
  lengths_.clear();
  tagged_.clear();
  tagLength_.clear();
  prepared_ = false;
}

double LogBookHeightEstimate::rowHeight(int row, double columnWidth) const {
  // A row outside the prepared ones gets the height of an untagged row with no objective lines.
  if (row < 0 || std::size_t(row) >= tagged_.size())
    return LogBookTableViewController::kExtraHeightWithoutTags;
  const quint32 first = firstLength_[std::size_t(row)];
  return height(lengths_.data() + first, firstLength_[std::size_t(row) + 1] - first,
                tagged_[std::size_t(row)], tagLength_[std::size_t(row)], columnWidth);
}

// Needs no prepare and builds its own lengths on every call.
double LogBookHeightEstimate::rowHeight(const FullTimeSlice& slice, double columnWidth) {
  std::vector<quint32> lengths;
  addParagraphLengths(slice.objective(), lengths);
  return height(lengths.data(), lengths.size(), !slice.tagString().isEmpty(),
                shownTagLength(slice.tagString()), columnWidth);
}

// Counts what formatTagsString would show: "ab,,cde" has 2 pieces of 5 characters plus one ", ",
// giving 7, the length of "ab, cde".
quint32 LogBookHeightEstimate::shownTagLength(const QString& tagString) {
  // Each piece between commas that is not empty, with ", " between them.
  quint64 characters = 0;
  quint64 pieces = 0;
  qsizetype piece = 0;
  // Runs to size() inclusive so the last piece is counted without a trailing comma.
  for (qsizetype i = 0; i <= tagString.size(); ++i) {
    if (i < tagString.size() && tagString.at(i) != u',') {
      ++piece;
      continue;
    }
    if (piece > 0) {
      characters += quint64(piece);
      ++pieces;
    }
    piece = 0;
  }
  const quint64 length = pieces > 0 ? characters + 2 * (pieces - 1) : 0;
  return quint32(std::min<quint64>(length, 0xffffffff));
}

void LogBookHeightEstimate::addParagraphLengths(const QString& text,
                                                std::vector<quint32>& lengths) {
  const QChar paragraphEnd(RichText::kParagraphEnd);
  qsizetype end = text.size();
  // A closing paragraph end adds no empty paragraph: "ab¶cd¶" gives lengths 2 and 2.
  if (end > 0 && text.at(end - 1) == paragraphEnd)
    --end;
  for (qsizetype start = 0;;) {
    qsizetype next = text.indexOf(paragraphEnd, start);
    if (next < 0 || next > end)
      next = end;
    // Empty text still pushes one length of 0, so every slice has at least one paragraph.
    lengths.push_back(quint32(std::min<qsizetype>(next - start, 0xffffffff)));
    if (next >= end)
      break;
    start = next + 1;
  }
}

double LogBookHeightEstimate::height(const quint32* lengths, std::size_t count, bool tagged,
                                     quint32 tagLength, double columnWidth) {
  const Metrics& type = metrics();
  const quint64 perLine =
      charactersPerLine(columnWidth - LogBookColumnView::kObjectiveWidthReduction, type);
  quint64 lines = 0;
  for (std::size_t i = 0; i < count; ++i)
    lines += linesOf(lengths[i], perLine);
  // At least one objective line, even when there are no paragraphs.
  lines = std::max<quint64>(lines, 1);
  const double objective = double(lines) * type.lineHeight;
  if (!tagged)
    return objective + LogBookTableViewController::kExtraHeightWithoutTags;
  // The tags' lines beyond the first.
  const Metrics& tagType = tagMetrics();
  const quint64 tagLines = linesOf(
      tagLength, charactersPerLine(columnWidth - LogBookColumnView::kTagWidthReduction, tagType));
  // The first tag line is part of kExtraHeightWithTags; only the wrapped lines add tag line
  // heights.
  return objective + LogBookTableViewController::kExtraHeightWithTags +
         double(tagLines - 1) * tagType.lineHeight;
}

} // namespace kr
