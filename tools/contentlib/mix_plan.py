# The game's mix: how loud each sound should reach the player, as integrated loudness (LUFS) of
# the file as the device plays it (a mono effect comes out of both speakers, so it is measured as
# two channels: 3 dB more than one) times the volume the scene plays it at. The music sits at -21 LUFS, the city ambience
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
    # The engine's layers at full throttle at the limiter: 6 LU over the music there, about 4.7 at
    # mid revs (the engine sound is 1.3 dB quieter), so a player pulling away hears the engine
    # clearly on top; coasting at idle it falls about 8 dB, under the music.
    "engine_idle": ("engine", -15.0, 1.0, ("prefabs/car.json", "Car", "EngineSound")),
    "engine_mid": ("engine", -15.0, 1.0, ("prefabs/car.json", "Car", "EngineSound")),
    "engine_high": ("engine", -15.0, 1.0, ("prefabs/car.json", "Car", "EngineSound")),
    # An AI car's engine at its nearest; the listener lowers it with distance.
    "engine_loop": ("traffic", -22.0, 0.4, ("prefabs/ai_car.json", "AICar", "TrafficEngineSound")),
    "tyre_squeal": ("effects", -20.0, 0.5, ("prefabs/car.json", "Car", "TyreSound")),
    # A crash at full force: as loud as the engine at full throttle, so that a 24 mph hit (the
    # impact sound scales it by the impulse, about -2 dB) stands level with the driving mix and
    # the music ducked under it. Most of it is in the mids, where small speakers still play it.
    "impact": ("effects", -13.0, 1.0, ("prefabs/car.json", "Car", "ImpactSound")),
    "mission_failed": ("effects", -16.0, 1.0, ("scenes/city.json", "SonidoFallida", "AudioSource")),
    "mission_accepted": ("effects", -16.0, 1.0, None),
    "mission_completed": ("effects", -16.0, 1.0, None),
    "coins": ("effects", -16.0, 1.0, None),
    "ui_click": ("ui", -20.0, 1.0, ("scenes/menu.json", "Sonido", "AudioSource")),
}

# Every file keeps its peaks under this (-1 dBFS), whatever its gain.
PEAK_CEILING = 10 ** (-1.0 / 20)


def as_played(channels):
    """The channels the player hears of a file: a mono one on both sides."""
    return channels * 2 if len(channels) == 1 else channels


def file_target(name):
    """The loudness the file itself must have so that at its scene volume it meets its target."""
    kind, target, volume, where = PLAN[name]
    return target - 20 * math.log10(volume)
