#ifndef DRENOT_TESTS_OPENSSLTOOL_H_
#define DRENOT_TESTS_OPENSSLTOOL_H_

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslKey>

#include <gtest/gtest.h>

// The openssl command line serves the tests as an independent reader and writer of certificates
// and PKCS#12 files. Everything it makes lives in one temporary folder.

struct OpensslResult {
	int exitCode = -1;
	QByteArray out;
	QByteArray err;
};

class OpensslTool {
public:
	OpensslTool() { EXPECT_TRUE(m_dir.isValid()); }

	QString path(const QString &name) const { return m_dir.filePath(name); }

	OpensslResult run(const QStringList &arguments) const {
		QProcess process;
		process.setWorkingDirectory(m_dir.path());
		process.start(QStringLiteral("openssl"), arguments);
		OpensslResult result;
		if (!process.waitForFinished(20000)) {
			ADD_FAILURE() << "openssl did not finish: " << arguments.join(' ').toStdString();
			return result;
		}
		result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
		result.out = process.readAllStandardOutput();
		result.err = process.readAllStandardError();
		return result;
	}

	/// Runs openssl and fails the test when it does not succeed; returns its standard output.
	QByteArray must(const QStringList &arguments) const {
		const OpensslResult result = run(arguments);
		EXPECT_EQ(result.exitCode, 0) << arguments.join(' ').toStdString() << "\n" << result.err.toStdString();
		return result.out;
	}

	void write(const QString &name, const QByteArray &data) const {
		QFile file(path(name));
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(data);
	}

	QByteArray read(const QString &name) const {
		QFile file(path(name));
		EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
		return file.readAll();
	}

	/// A self-signed RSA certificate "<name>.crt" with its key "<name>.key".
	void makeSelfSigned(const QString &name, const QString &extra = QString()) const {
		QStringList arguments{"req",  "-x509",       "-newkey", "rsa:2048",    "-nodes", "-keyout", name + ".key",
		                      "-out", name + ".crt", "-subj",   "/CN=" + name, "-days",  "30"};
		if (!extra.isEmpty()) {
			arguments << extra.split(' ');
		}
		must(arguments);
	}

	/// A certificate "<name>.crt" for a new RSA key "<name>.key", signed by the CA "<ca>".
	void makeSignedBy(const QString &name, const QString &ca) const {
		must({"req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", name + ".key", "-out", name + ".csr", "-subj",
		      "/CN=" + name});
		must({"x509", "-req", "-in", name + ".csr", "-CA", ca + ".crt", "-CAkey", ca + ".key", "-CAcreateserial",
		      "-days", "30", "-out", name + ".crt"});
	}

	QSslCertificate certificate(const QString &name) const { return QSslCertificate(read(name + ".crt"), QSsl::Pem); }
	QSslKey key(const QString &name) const {
		return QSslKey(read(name + ".key"), QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey);
	}

private:
	QTemporaryDir m_dir;
};

#endif
