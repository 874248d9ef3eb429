#ifndef DRENOT_PLATFORM_SCRIPTEDANSWERS_H_
#define DRENOT_PLATFORM_SCRIPTEDANSWERS_H_

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <mutex>
#include <optional>

/// Answers for modal dialogs scripted by tests in an environment variable, separated by ";" and
/// consumed one per dialog in order. A changed value starts again with its first answer. Safe to
/// use from any thread.
class ScriptedAnswers {
public:
	explicit ScriptedAnswers(const char *variable) : m_variable(variable) {}

	/// Whether the variable is set, so that no dialog may be shown.
	bool active() const;
	/// The next answer; nothing once the answers are used up or when the value is empty.
	std::optional< QString > next();
	/// Starts again with the first answer.
	void reset();

private:
	const char *const m_variable;
	std::mutex m_mutex;
	QByteArray m_value;
	int m_used = 0;
};

#endif
