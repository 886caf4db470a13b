"""Imports quovel_go and shows what it offers."""
import sys

import quovel_go

print(f"quovel_go on Python {sys.version.split()[0]}: {', '.join(getattr(quovel_go, '__all__', []))}")
