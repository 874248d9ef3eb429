"""The running program wraps the libraries of its plugin folder at start-up: plugins and older
positional-audio libraries are opened, anything else is named in the log, and nothing in the
folder stops or crashes the program."""

NON_PLUGIN = "Non-plugin found in plugin directory"


def mapped_files(pid):
    with open(f"/proc/{pid}/maps") as maps:
        return {line.split(None, 5)[5].strip() for line in maps if len(line.split(None, 5)) == 6}


def test_plugins_are_opened_and_broken_libraries_reported(home, start, plugin_folder):
    plugin = plugin_folder("plugin_full")
    legacy = plugin_folder("legacy_plugin")
    incomplete = plugin_folder("plugin_init_shutdown_only")
    text = plugin_folder(None, file_name="libtext<b>.so", content=b"no library at all")
    truncated = plugin_folder(None, file_name="libtruncated.so",
                              content=plugin.read_bytes()[:4096])
    ignored = plugin_folder(None, file_name="notes.txt", content=b"not a library name")

    instance = start(DRENOT_TEST_LOG_MIRROR="1")

    lines = home.console_lines()
    assert "PluginManager: found 2 plugins" in lines, "\n".join(lines)
    mapped = mapped_files(instance.process.pid)
    assert str(plugin) in mapped
    assert str(legacy) in mapped

    reports = [line for line in lines if line.startswith("Log: ") and NON_PLUGIN in line]
    assert len(reports) == 3, "\n".join(lines)
    assert any(f'"{incomplete}" (Failed to initialize plugin)' in line for line in reports)
    assert any(str(text) in line and "Unable to load the specified library" in line for line in reports)
    assert any(str(truncated) in line and "Unable to load the specified library" in line
               for line in reports)
    assert not any(str(ignored) in line for line in lines)

    assert instance.quit() == 0
