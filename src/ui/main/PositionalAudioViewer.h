#ifndef DRENOT_UI_MAIN_POSITIONALAUDIOVIEWER_H_
#define DRENOT_UI_MAIN_POSITIONALAUDIOVIEWER_H_

#include <QtCore/QTimer>
#include <QtWidgets/QDialog>

#include <array>

class QDoubleSpinBox;
class QPlainTextEdit;

/// A developer window that shows the plugins' positional data ten times a second: the player's
/// and the camera's position, direction and axis, the context and the identity. It changes
/// nothing, but each refresh is a fetch like the audio engine's.
class PositionalAudioViewer : public QDialog {
	Q_OBJECT
	Q_DISABLE_COPY(PositionalAudioViewer)

public:
	PositionalAudioViewer();
	~PositionalAudioViewer() override;

	/// Fetches the positional data from the plugin manager (when there is one) and shows it.
	void refresh();

private:
	using Vector = std::array< QDoubleSpinBox *, 3 >;
	Vector addVector(const char *name, const QString &title, int row, int column);
	static void showVector(const Vector &boxes, const std::array< float, 3 > &values);
	static void showText(QPlainTextEdit *box, const QString &text);

	QTimer m_timer;
	Vector m_playerPosition{}, m_playerDirection{}, m_playerAxis{};
	Vector m_cameraPosition{}, m_cameraDirection{}, m_cameraAxis{};
	QPlainTextEdit *m_context = nullptr;
	QPlainTextEdit *m_identity = nullptr;
};

#endif
