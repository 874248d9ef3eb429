#ifndef DRENOT_UI_MAIN_DOCKTITLEBAR_H_
#define DRENOT_UI_MAIN_DOCKTITLEBAR_H_

#include <QtWidgets/QLabel>

class QTimer;

/// The title bar of the log and chat docks in the custom layout: it takes no room until the pointer
/// rests near the dock's top edge for 500 ms, and then shows a thin "Drag here" strip to drag the
/// dock by. Disabled bars never show.
class DockTitleBar : public QLabel {
	Q_OBJECT
	Q_DISABLE_COPY(DockTitleBar)

public:
	static constexpr int kStripHeight = 15;
	static constexpr int kDelayMs = 500;

	DockTitleBar();

	QSize sizeHint() const override;
	QSize minimumSizeHint() const override;
	bool eventFilter(QObject *watched, QEvent *event) override;

	/// Whether a pointer at this position in a dock of this width is in the zone that shows the strip.
	static bool inGrabZone(const QPoint &position, int dockWidth);

	int currentHeight() const { return m_currentHeight; }
	bool timerRunning() const;

public slots:
	/// Applies the desired height.
	void tick();

private:
	QTimer *m_timer;
	int m_currentHeight = 0;
	int m_desiredHeight = 0;
};

#endif
