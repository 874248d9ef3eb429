"""Plugin files named on the command line are offered one after the other through the installer's
confirmation, then the program ends without starting the client."""

import io
import os
import shutil
import zipfile
from pathlib import Path


def built_plugin(name):
    return Path(os.environ.get("DRENOT_BUILD_DIR", "")) / "tests" / "plugins" / "test-plugins" / f"lib{name}.so"


def test_command_line_files_are_confirmed_one_by_one(home, plugin_folder, tmp_path):
    plugin_folder("plugin_full")  # makes the plugin folder and checks the plugins are built
    installed = home.data_dir / "Plugins"
    offered = tmp_path / "offered"
    offered.mkdir()
    yes = offered / "accepted.so"
    no = offered / "declined.so"
    shutil.copyfile(built_plugin("plugin_full"), yes)
    shutil.copyfile(built_plugin("plugin_full"), no)
    broken = offered / "broken.palvor_plugin"
    with zipfile.ZipFile(broken, "w") as bundle:
        bundle.writestr("manifest.xml", '<bundle version="2.0.0"/>')
    bundle_file = offered / "good.PALVOR_PLUGIN"
    with zipfile.ZipFile(bundle_file, "w") as bundle:
        bundle.writestr("manifest.xml", '<bundle version="1.0.0"><assets><plugin os="linux" arch="x64">'
                                        'lib/from_bundle.so</plugin></assets><name>B</name>'
                                        '<version>1.0.0</version></bundle>')
        bundle.write(built_plugin("plugin_full"), "lib/from_bundle.so")
    # A file already in the plugin folder is replaced only after the question is answered.
    existing = installed / "libplugin_full.so"
    replacement = offered / "libplugin_full.so"
    shutil.copyfile(built_plugin("plugin_mandatory_only"), replacement)

    result = home.run(str(yes), str(no), str(broken), str(bundle_file), str(replacement),
                      DRENOT_TEST_PLUGIN_INSTALLER="yes;no;yes;yes", DRENOT_TEST_MESSAGEBOX="yes",
                      DRENOT_TEST_DIALOGS=None)

    assert result.returncode == 0, result.stderr
    assert (installed / "accepted.so").read_bytes() == yes.read_bytes()
    assert not (installed / "declined.so").exists()
    assert (installed / "from_bundle.so").read_bytes() == built_plugin("plugin_full").read_bytes()
    assert existing.read_bytes() == replacement.read_bytes()
    assert yes.exists() and no.exists() and bundle_file.exists()
    output = result.stdout + result.stderr + "\n".join(home.console_lines())
    assert 'Plugin manifest uses unknown format version "2.0.0"' in output
    boxes = home.message_boxes()
    assert [box["title"] for box in boxes] == ["Overwrite plugin?"], boxes
    assert str(existing) in boxes[0]["text"]
    assert sorted(p.name for p in installed.iterdir()) == [
        "accepted.so", "from_bundle.so", "libplugin_full.so"]
