#pragma once
// The song's waveform under the ruler: one column per timeline pixel, as tall as the peak
// table says, at the timeline's zoom, in a scroll area that follows the timeline's. It paints
// only the columns in the exposed rectangle, each from one byte of the peak table, with a
// line list allocated once: a repaint costs the same at every zoom. GUI thread.
#include "audio/peaktable.h"

#include <QLine>
#include <QVector>
#include <QWidget>

class WaveformStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int HEIGHT = 36;

    explicit WaveformStrip(QWidget* parent = nullptr);

    void setPeaks(lw::PeakTablePtr peaks);
    const lw::PeakTablePtr& peaks() const { return peaks_; }
    // The timeline's zoom (1, 2, 4 or 8): the strip's width follows it.
    void setZoom(int zoom);
    int zoom() const { return zoom_; }
    // The play line's x, drawn over the waveform.
    void setLine(int x);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    lw::PeakTablePtr peaks_;
    int zoom_ = 1;
    int lineX_ = lw::TIMELINE_ORIGIN_X;
    QVector<QLine> lines_; // reused by every paint
};
