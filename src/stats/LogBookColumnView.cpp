/*
 * Builds one log book row from a time slice and paints it. forSlice turns the slice's start,
 * worked time, tags and focus rating into styled texts and keeps the objective's laid-out document
 * as given. draw then paints each part in a fixed order within the row's rectangle: the
 * background, the top-band texts, the tags and the separator through a scoped GraphicsContext,
 * then the objective through the painter alone, then the pull-down arrow. The height of the tags
 * is measured again at each draw from the current width, since only the text is stored.
 */
#include "stats/LogBookColumnView.h"

#include "art/KorvaneStyleKit.h"
#include "engine/DateHelper.h"
#include "engine/FullTimeSlice.h"
#include "platform/drawing/GraphicsContext.h"
#include "stats/LogBookTableViewController.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kr {

namespace {

// Always returns a value; the optional only matches the fields it fills.
std::optional<LogBookAttributedString> attributed(const QString& text,
                                                  const LogBookTextAttributes& attributes) {
  return LogBookAttributedString{text, attributes};
}

// Halves away from zero.
double rounded(double value) { return std::round(value); }

// A missing or empty text draws nothing, so an invalid start or an empty focus rating leaves its
// place blank.
void drawString(GraphicsContext& context, const std::optional<LogBookAttributedString>& string,
                const QRectF& rect) {
  if (!string || string->text.isEmpty())
    return;
  const LogBookTextAttributes& look = string->attributes;
  const Qt::Alignment alignment = look.alignRight ? Qt::AlignRight : Qt::AlignLeft;
  // Plain text ignores the attributes' colour and is drawn in black.
  const QColor color = look.plain ? QColor(Qt::black) : look.color;
  // The shadow goes down first so the coloured text covers it; translated(0, -1) lands one point
  // lower in the GraphicsContext's y-up space.
  if (look.whiteShadow)
    context.drawText(string->text, rect.translated(0, -1), look.font, Qt::white, alignment);
  context.drawText(string->text, rect, look.font, color, alignment);
}

} // namespace

LogBookColumnView LogBookColumnView::forSlice(const FullTimeSlice& slice,
                                              std::shared_ptr<QTextDocument> objective) {
  LogBookColumnView view;
  view.startDateAttributedString = attributed(
      startText(slice.startDate()), LogBookTableViewController::objectiveLabelAttributes());
  view.durationAttributedString = attributed(durationText(slice.actualDuration()),
                                             LogBookTableViewController::durationLabelAttributes());
  view.objective = std::move(objective);
  // A slice without tags keeps tagAttributedString empty, and draw then skips the tag rectangle.
  if (!slice.tagString().isEmpty())
    view.tagAttributedString = attributed(formatTagsString(slice.tagString()),
                                          LogBookTableViewController::tagLabelAttributes());
  // Always set, even for an empty rating, which gives an empty upper-cased text.
  view.focusLevelAttributedString = focusLevel(slice.focusRating());
  return view;
}

QString LogBookColumnView::formatTagsString(const QString& tagString) {
  return tagString.split(u',', Qt::SkipEmptyParts).join(QStringLiteral(", "));
}

// Measures the whole text and its first character alone at the same width; the difference is the
// wrapped lines. For example, 41.2 and 13.6 give ceil(27.6) = 28, and a text that fits on one line
// gives 0.
double LogBookColumnView::tagHeightBeyondOneLine(const QString& tagText, double width) {
  if (tagText.isEmpty())
    return 0.0;
  const QFont font = LogBookTableViewController::tagLabelAttributes().font;
  // Held at one point or more, so a row narrower than the reduction still has a width to measure
  // in.
  const double textWidth = std::max(1.0, width - kTagWidthReduction);
  const double all = GraphicsContext::measureText(tagText, font, textWidth).height();
  const double oneLine = GraphicsContext::measureText(tagText.left(1), font, textWidth).height();
  return std::max(0.0, std::ceil(all - oneLine));
}

QString LogBookColumnView::durationText(double actualDuration) {
  qint64 seconds = 0;
  // Only what fits whole seconds; NaN, infinities and huge values read 0.
  if (std::isfinite(actualDuration) &&
      std::fabs(actualDuration) < double(std::numeric_limits<qint64>::max()))
    seconds = qint64(std::trunc(actualDuration));
  // 125.9 seconds is cut to 125 before it is formatted.
  return DateHelper::formatNumberOfSecondsAsHoursAndMinutes(seconds).toUpper();
}

LogBookAttributedString LogBookColumnView::focusLevel(const QString& focusRating) {
  // Only "experienced flow" gets a shorter label; the three other known ratings keep their words
  // in upper case, and any other rating is upper-cased with the plain look.
  if (focusRating == QLatin1String("experienced flow"))
    return {QStringLiteral("FLOW"), LogBookTableViewController::flowFocusAttributes()};
  if (focusRating == QLatin1String("highly focused"))
    return {focusRating.toUpper(), LogBookTableViewController::highlyFocusedAttributes()};
  if (focusRating == QLatin1String("good"))
    return {focusRating.toUpper(), LogBookTableViewController::goodFocusAttributes()};
  if (focusRating == QLatin1String("distracted"))
    return {focusRating.toUpper(), LogBookTableViewController::distractedFocusAttributes()};
  return {focusRating.toUpper(), LogBookTableViewController::plainAttributes()};
}

QString LogBookColumnView::startText(const QDateTime& start) {
  if (!start.isValid())
    return {};
  const DateHelper& dates = DateHelper::sharedHelper();
  return dates.formattedDate(start) + QStringLiteral(" at ") + dates.formattedTime(start);
}

QRectF LogBookColumnView::pullDownRect(double width) {
  // Its right edge 2 in from the row's right, its top 2 below the row's top.
  constexpr double kWidth = 18.0;
  constexpr double kHeight = 13.0;
  // For a row 300 wide this gives x 280, y 2, 18 by 13.
  return QRectF(width - 2.0 - kWidth, 2.0, kWidth, kHeight);
}

void LogBookColumnView::draw(QPainter* painter, const QRectF& rect, bool pullDownPressed) const {
  const double width = rect.width();
  const double height = rect.height();
  painter->save();
  painter->translate(rect.topLeft());
  painter->setClipRect(QRectF(0, 0, width, height));
  {
    // Within this scope y runs up from the row's bottom, so the band at height − 18 sits near the
    // top and y 0 is the bottom edge.
    GraphicsContext context(painter, height);
    GraphicsContext::Scope scope(context);
    const QRectF frame(0, 0, width, height);
    // 1. The background.
    KorvaneStyleKit::drawLogBookEntry(frame);
    // 2. The top band.
    const QRectF band(8.0, frame.y() + height - 18.0, width - 16.0, 14.0);
    // 3. to 6. The texts.
    drawString(context, startDateAttributedString, band);
    // For a row 300 wide the band is 284 wide, and the duration gets 142 starting at x 71.
    const double durationWidth = rounded(band.width() * 0.5);
    drawString(context, durationAttributedString,
               QRectF(rounded(durationWidth * 0.5), band.y() - 2.0, durationWidth, 14.0));
    drawString(context, focusLevelAttributedString,
               QRectF(0.0, band.y() - 2.0, band.width(), 14.0));
    if (tagAttributedString) {
      // Measured from the full row width, so the tag rectangle grows upward by as many wrapped
      // lines as the tags need.
      const double beyond = tagHeightBeyondOneLine(tagAttributedString->text, width);
      drawString(context, tagAttributedString,
                 QRectF(0.0, 0.0, width - kTagWidthReduction, kTagLineHeight + beyond));
    }
    // 7. The separator along the bottom.
    BezierPath separator;
    separator.moveTo(QPointF(2.0, 0.5));
    separator.lineTo(QPointF(width - 2.0, 0.5));
    context.stroke(separator, QColor::fromRgbF(0.4f, 0.4f, 0.4f), 0.5);
  }
  // The objective, read-only, below the band (y down from here on).
  if (objective) {
    painter->save();
    // The GraphicsContext scope has ended, so this translation is in the painter's y-down space,
    // from the row's top left.
    painter->translate(kObjectiveLeft, kObjectiveTop);
    // Text without a colour of its own is black on the row's light
    // background, whatever the desktop's palette.
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    context.clip = QRectF(0, 0, width + 1.0, height - kObjectiveTop);
    // Intersected with the row's clip, so a long objective cannot paint below the row.
    painter->setClipRect(context.clip, Qt::IntersectClip);
    objective->documentLayout()->draw(painter, context);
    painter->restore();
  }
  // The pull-down's face: a small arrow, no border.
  QStyleOptionButton arrow;
  // Inset 5 across and 3 down: at width 300, (280, 2, 18, 13) becomes (285, 5, 8, 7).
  arrow.rect = pullDownRect(width).toAlignedRect().adjusted(5, 3, -5, -3);
  arrow.palette.setColor(QPalette::ButtonText, QColor::fromRgbF(0.2f, 0.2f, 0.2f));
  arrow.palette.setColor(QPalette::WindowText, QColor::fromRgbF(0.2f, 0.2f, 0.2f));
  arrow.state =
      QStyle::State_Enabled | (pullDownPressed ? QStyle::State_Sunken : QStyle::State_None);
  QApplication::style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter);
  // Matches the save at the start, undoing the translation and the clip.
  painter->restore();
}

} // namespace kr
