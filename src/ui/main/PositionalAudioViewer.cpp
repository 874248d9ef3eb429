/*
 * Builds a read-only dialog from six labelled X/Y/Z spin-box groups in a grid and two text boxes
 * in an Info group, then polls the plugin manager every 100 ms through refresh. addVector puts
 * each group into the dialog's grid layout and returns its three boxes, which refresh later fills
 * through showVector, while showText updates the text boxes. The constructor must create the grid
 * layout before any addVector call, because addVector reads that layout back from layout().
 */
#include "ui/main/PositionalAudioViewer.h"

#include "plugins/PluginManager.h"
#include "settings/GlobalState.h"

#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

PositionalAudioViewer::PositionalAudioViewer() : QDialog(nullptr) {
	setObjectName(QStringLiteral("PositionalAudioViewer"));
	setWindowTitle(tr("Positional Audio Viewer"));
	resize(600, 600);
	auto *mainLayout = new QGridLayout(this);
	mainLayout->setObjectName(QStringLiteral("mainLayout"));

	// Row 0 holds the player's vectors and row 1 the camera's, in columns 1 to 3; the Info group
	// below spans the same three columns.
	m_playerPosition = addVector("playerPos", tr("Player position"), 0, 1);
	m_playerDirection = addVector("playerDir", tr("Player direction"), 0, 2);
	m_playerAxis = addVector("playerAxis", tr("Player axis"), 0, 3);
	m_cameraPosition = addVector("cameraPos", tr("Camera position"), 1, 1);
	m_cameraDirection = addVector("cameraDir", tr("Camera direction"), 1, 2);
	m_cameraAxis = addVector("cameraAxis", tr("Camera axis"), 1, 3);

	auto *info = new QGroupBox(tr("Info"), this);
	info->setObjectName(QStringLiteral("infoGroup"));
	auto *infoLayout = new QVBoxLayout(info);
	infoLayout->setObjectName(QStringLiteral("infoLayout"));
	auto addText = [&](const char *name, const QString &label) {
		auto *caption = new QLabel(label, info);
		caption->setObjectName(QLatin1String(name) + QLatin1String("Label"));
		auto *text = new QPlainTextEdit(info);
		text->setObjectName(QLatin1String(name));
		text->setReadOnly(true);
		caption->setBuddy(text);
		infoLayout->addWidget(caption);
		infoLayout->addWidget(text);
		return text;
	};
	m_context = addText("context", tr("Context"));
	m_identity = addText("identity", tr("Identity"));
	mainLayout->addWidget(info, 2, 1, 1, 3);

	// The timer is a member, so its timeouts end when the dialog is destroyed.
	connect(&m_timer, &QTimer::timeout, this, &PositionalAudioViewer::refresh);
	m_timer.start(100);
}

PositionalAudioViewer::~PositionalAudioViewer() = default;

PositionalAudioViewer::Vector PositionalAudioViewer::addVector(const char *name, const QString &title, int row,
                                                               int column) {
	const QString base = QLatin1String(name);
	auto *group = new QGroupBox(title, this);
	group->setObjectName(base + QLatin1String("Group"));
	auto *layout = new QFormLayout(group);
	layout->setObjectName(base + QLatin1String("Layout"));
	Vector boxes{};
	// Object names join the base and the axis letter, e.g. playerPos gives the box playerPosX and
	// the label playerPosLabelX.
	const char *axes[] = {"X", "Y", "Z"};
	for (int i = 0; i < 3; ++i) {
		auto *label = new QLabel(QLatin1String(axes[i]), group);
		label->setObjectName(base + QLatin1String("Label") + QLatin1String(axes[i]));
		auto *box = new QDoubleSpinBox(group);
		box->setObjectName(base + QLatin1String(axes[i]));
		box->setReadOnly(true);
		// Read-only with no step buttons, so the box is only a display; six decimals show small
		// direction components.
		box->setButtonSymbols(QAbstractSpinBox::NoButtons);
		box->setDecimals(6);
		box->setRange(-999999999.0, 999999999.0);
		label->setBuddy(box);
		layout->addRow(label, box);
		boxes[static_cast< std::size_t >(i)] = box;
	}
	// The cast is unchecked and relies on the constructor having installed a QGridLayout on this
	// dialog before the first call.
	static_cast< QGridLayout * >(this->layout())->addWidget(group, row, column);
	return boxes;
}

void PositionalAudioViewer::showVector(const Vector &boxes, const std::array< float, 3 > &values) {
	for (std::size_t i = 0; i < 3; ++i) {
		// The box clamps what lies beyond its range.
		boxes[i]->setValue(static_cast< double >(values[i]));
	}
}

void PositionalAudioViewer::refresh() {
	// Without a global state or plugin manager the values from the last refresh stay on screen.
	PluginManager *plugins = g_globalState ? g_globalState->pluginManager : nullptr;
	if (!plugins) {
		return;
	}
	// Shown whether valid or not: a failed fetch leaves the record reset.
	plugins->fetchPositionalData();
	// The record is copied after the fetch, so all eight fields come from the same fetch.
	const PositionalData data = plugins->getPositionalData();
	showVector(m_playerPosition, data.playerPosition);
	showVector(m_playerDirection, data.playerDirection);
	showVector(m_playerAxis, data.playerAxis);
	showVector(m_cameraPosition, data.cameraPosition);
	showVector(m_cameraDirection, data.cameraDirection);
	showVector(m_cameraAxis, data.cameraAxis);
	showText(m_context, data.context);
	showText(m_identity, data.identity);
}

void PositionalAudioViewer::showText(QPlainTextEdit *box, const QString &text) {
	// Setting the same text again would drop the user's selection ten times a second.
	if (box->toPlainText() != text) {
		box->setPlainText(text);
	}
}
