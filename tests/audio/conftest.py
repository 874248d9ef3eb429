"""Fixtures that run the built program in a private home folder."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from drenot_fixtures import home, start  # noqa: E402,F401
