# The game's mix: how loud each sound should reach the player, as integrated loudness (LUFS) of
# the file times the volume the scene plays it at. The music sits at -21 LUFS, the city ambience
# 10 LU under it, the player's engine on top of the music under throttle, effects and the UI
# between. make_audio.py sets every file's gain from this table; the content tests measure the
# files and fail on a drift of more than 1 dB, and check that the scenes still play them at the
# volumes written here.
import math

# name: (kind, target LUFS at the scene's volume, scene volume, where that volume is set:
#        (content file, object name, component type) or None for a one-shot at full scale)
PLAN = {
    "music_menu": ("music", -21.0, 1.0, ("scenes/menu.json", "Musica", "AudioSource")),
    "music_city_1": ("music", -21.0, 1.0, ("scenes/city.json", "MusicaCiudad", "AudioSource")),
    "music_city_2": ("music", -21.0, 1.0, ("scenes/city.json", "MusicaCiudad", "AudioSource")),
    "music_city_3": ("music", -21.0, 1.0, ("scenes/city.json", "MusicaCiudad", "AudioSource")),
    "music_city_4": ("music", -21.0, 1.0, ("scenes/city.json", "MusicaCiudad", "AudioSource")),
    "music_city_5": ("music", -21.0, 1.0, ("scenes/city.json", "MusicaCiudad", "AudioSource")),
    "music_city_6": ("music", -21.0, 1.0, ("scenes/city.json", "MusicaCiudad", "AudioSource")),
    "music_city_7": ("music", -21.0, 1.0, ("scenes/city.json", "MusicaCiudad", "AudioSource")),
    "music_city_8": ("music", -21.0, 1.0, ("scenes/city.json", "MusicaCiudad", "AudioSource")),
    "music_city_9": ("music", -21.0, 1.0, ("scenes/city.json", "MusicaCiudad", "AudioSource")),
    "music_city_10": ("music", -21.0, 1.0, ("scenes/city.json", "MusicaCiudad", "AudioSource")),
    "music_city_11": ("music", -21.0, 1.0, ("scenes/city.json", "MusicaCiudad", "AudioSource")),
    "music_city_12": ("music", -21.0, 1.0, ("scenes/city.json", "MusicaCiudad", "AudioSource")),
    "music_city_13": ("music", -21.0, 1.0, ("scenes/city.json", "MusicaCiudad", "AudioSource")),
    "ambience_city": ("ambience", -31.0, 1.0, ("scenes/city.json", "Ambiente", "AudioSource")),
    # The engine's layers at full throttle; coasting at idle it falls about 8 dB.
    "engine_idle": ("engine", -16.0, 1.0, ("prefabs/car.json", "Car", "EngineSound")),
    "engine_mid": ("engine", -16.0, 1.0, ("prefabs/car.json", "Car", "EngineSound")),
    "engine_high": ("engine", -16.0, 1.0, ("prefabs/car.json", "Car", "EngineSound")),
    # An AI car's engine at its nearest; the listener lowers it with distance.
    "engine_loop": ("traffic", -22.0, 0.4, ("prefabs/ai_car.json", "AICar", "TrafficEngineSound")),
    "tyre_squeal": ("effects", -20.0, 0.5, ("prefabs/car.json", "Car", "TyreSound")),
    # A thump is short and sharp: its integrated loudness is low for how loud it strikes.
    "impact": ("effects", -22.0, 1.0, ("prefabs/car.json", "Car", "ImpactSound")),
    "mission_failed": ("effects", -16.0, 1.0, ("scenes/city.json", "SonidoFallida", "AudioSource")),
    "mission_accepted": ("effects", -16.0, 1.0, None),
    "mission_completed": ("effects", -16.0, 1.0, None),
    "coins": ("effects", -16.0, 1.0, None),
    "ui_click": ("ui", -20.0, 1.0, ("scenes/menu.json", "Sonido", "AudioSource")),
}

# Every file keeps its peaks under this (-1 dBFS), whatever its gain.
PEAK_CEILING = 10 ** (-1.0 / 20)


def file_target(name):
    """The loudness the file itself must have so that at its scene volume it meets its target."""
    kind, target, volume, where = PLAN[name]
    return target - 20 * math.log10(volume)
