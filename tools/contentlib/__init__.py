# Small writers and readers for the formats citydrive's content tools produce: PNG, WAV and
# binary glTF. Standard library only, so the tools run wherever python3 does.
