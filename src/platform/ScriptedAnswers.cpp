/*
 * Hands out the answers stored in an environment variable one at a time, keeping a mutex-guarded
 * count of used answers that restarts whenever the value changes.
 */
#include "platform/ScriptedAnswers.h"

#include <QtCore/QStringList>

bool ScriptedAnswers::active() const {
	return qEnvironmentVariableIsSet(m_variable);
}

std::optional< QString > ScriptedAnswers::next() {
	std::lock_guard< std::mutex > lock(m_mutex);
	const QByteArray value = qgetenv(m_variable);
	if (value != m_value) {
		m_value = value;
		m_used = 0;
	}
	// "yes;no" gives "yes", then "no", then nothing. An empty value still splits into one empty
	// answer, hence the isEmpty check.
	const QStringList answers = QString::fromUtf8(value).split(QLatin1Char(';'));
	if (value.isEmpty() || m_used >= answers.size()) {
		return std::nullopt;
	}
	return answers.at(m_used++);
}

void ScriptedAnswers::reset() {
	std::lock_guard< std::mutex > lock(m_mutex);
	m_value.clear();
	m_used = 0;
}
