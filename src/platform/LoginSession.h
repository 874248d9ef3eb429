#ifndef DRENOT_PLATFORM_LOGINSESSION_H_
#define DRENOT_PLATFORM_LOGINSESSION_H_

/// Decides whether input devices may be read now: only while the user's own session is the one in
/// front on its seat, so that nothing typed or pressed in another user's session is read.
class InputAccessGate {
public:
	virtual ~InputAccessGate() = default;
	virtual bool allowed() = 0;
	/// A descriptor that becomes readable when the answer may have changed; -1 when it never does.
	virtual int fd() const { return -1; }
	/// Called when fd() was readable.
	virtual void refresh() {}
};

/// The gate of the system's login manager (systemd-logind): devices are read while the session
/// of this process (or the user's graphical session) is active and sits at a seat. Without a
/// login manager there are no other sessions to keep apart, and devices are read.
class LoginSessionGate final : public InputAccessGate {
public:
	LoginSessionGate();
	~LoginSessionGate() override;
	LoginSessionGate(const LoginSessionGate &) = delete;
	LoginSessionGate &operator=(const LoginSessionGate &) = delete;

	bool allowed() override;
	int fd() const override;
	void refresh() override;

private:
	struct sd_login_monitor *m_monitor = nullptr;
};

#endif
