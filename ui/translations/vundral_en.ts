<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>ReplaceQuestion</name>
    <message>
        <source>Die Datei &quot;%1&quot; gibt es bereits.
Soll sie ersetzt werden?</source>
        <translation>The file &quot;%1&quot; already exists.
Do you want to replace it?</translation>
    </message>
    <message>
        <source>und %1 weitere</source>
        <translation>and %1 more</translation>
    </message>
    <message>
        <source>Diese %1 Dateien gibt es bereits:
%2Sollen sie ersetzt werden?</source>
        <translation>These %1 files already exist:
%2Do you want to replace them?</translation>
    </message>
</context>
<context>
    <name>Requesters</name>
    <message>
        <source>Alle Dateien (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>Bilder (%1)</source>
        <translation>Pictures (%1)</translation>
    </message>
    <message>
        <source>Farbe wählen</source>
        <translation>Choose a colour</translation>
    </message>
</context>
<context>
    <name>TMain</name>
    <message>
        <source>Noch keine Textur erzeugt</source>
        <translation>No texture made yet</translation>
    </message>
</context>
<context>
    <name>TMenu</name>
    <message>
        <source>&amp;Datei</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;Frames Speichern...</source>
        <translation>Save &amp;Frames...</translation>
    </message>
    <message>
        <source>&amp;Strip Speichern...</source>
        <translation>Save &amp;Strip...</translation>
    </message>
    <message>
        <source>Be&amp;enden</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>&amp;Textur</source>
        <translation>&amp;Texture</translation>
    </message>
    <message>
        <source>&amp;Wasser</source>
        <translation>&amp;Water</translation>
    </message>
    <message>
        <source>&amp;Weichzeichner</source>
        <translation>&amp;Blur</translation>
    </message>
    <message>
        <source>&amp;Zeichnen</source>
        <translation>&amp;Draw</translation>
    </message>
    <message>
        <source>Frames speichern</source>
        <translation>Save frames</translation>
    </message>
    <message>
        <source>Die Frames zu &quot;%1&quot; konnten nicht gespeichert werden: %2</source>
        <translation>The frames for &quot;%1&quot; could not be saved: %2</translation>
    </message>
    <message>
        <source>Strip speichern</source>
        <translation>Save strip</translation>
    </message>
    <message>
        <source>Die Datei &quot;%1&quot; konnte nicht gespeichert werden: %2</source>
        <translation>The file &quot;%1&quot; could not be saved: %2</translation>
    </message>
    <message>
        <source>Fehler beim Speichern</source>
        <translation>Error while saving</translation>
    </message>
</context>
<context>
    <name>TSettingsBlur</name>
    <message>
        <source>Weichzeichnen. Bitte warten...</source>
        <translation>Blurring. Please wait...</translation>
    </message>
    <message>
        <source>Weichzeichner</source>
        <translation>Blur</translation>
    </message>
    <message>
        <source>Kein Weichzeichner</source>
        <translation>No blur</translation>
    </message>
    <message>
        <source>Durchschnitt</source>
        <translation>Average</translation>
    </message>
    <message>
        <source>Gaussisch</source>
        <translation>Gaussian</translation>
    </message>
    <message>
        <source>Radius:</source>
        <translation>Radius:</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Weiter</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>Fehler beim Weichzeichnen</source>
        <translation>Error while blurring</translation>
    </message>
    <message>
        <source>Die Textur konnte nicht weichgezeichnet werden: %1</source>
        <translation>The texture could not be blurred: %1</translation>
    </message>
</context>
<context>
    <name>TSettingsDraw</name>
    <message>
        <source>Zeichnen</source>
        <translation>Draw</translation>
    </message>
    <message>
        <source>Heightmap</source>
        <translation>Height map</translation>
    </message>
    <message>
        <source>Max. Höhe:</source>
        <translation>Max. height:</translation>
    </message>
    <message>
        <source>Normalmap</source>
        <translation>Normal map</translation>
    </message>
    <message>
        <source>Max. Ablenkung:</source>
        <translation>Max. deflection:</translation>
    </message>
    <message>
        <source>Textur</source>
        <translation>Texture</translation>
    </message>
    <message>
        <source>Lichtposition:</source>
        <translation>Light position:</translation>
    </message>
    <message>
        <source>Invertierte Lichtstärke:</source>
        <translation>Inverse light strength:</translation>
    </message>
    <message>
        <source>Farben:</source>
        <translation>Colours:</translation>
    </message>
    <message>
        <source>Referenztextur</source>
        <translation>Reference texture</translation>
    </message>
    <message>
        <source>Laden</source>
        <translation>Load</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Fertig</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>Zeichne Textur. Bitte warten...</source>
        <translation>Drawing texture. Please wait...</translation>
    </message>
    <message>
        <source>Zeichne Heightmap. Bitte warten...</source>
        <translation>Drawing height map. Please wait...</translation>
    </message>
    <message>
        <source>Zeichne Normalmap. Bitte warten...</source>
        <translation>Drawing normal map. Please wait...</translation>
    </message>
    <message>
        <source>Fehler beim Zeichnen</source>
        <translation>Error while drawing</translation>
    </message>
    <message>
        <source>Die Textur konnte nicht gezeichnet werden: %1</source>
        <translation>The texture could not be drawn: %1</translation>
    </message>
    <message>
        <source>Fehler beim Laden</source>
        <translation>Error while loading</translation>
    </message>
    <message>
        <source>Das Bild &quot;%1&quot; konnte nicht geladen werden: %2</source>
        <translation>The picture &quot;%1&quot; could not be loaded: %2</translation>
    </message>
</context>
<context>
    <name>TSettingsWater</name>
    <message>
        <source>Wasser</source>
        <translation>Water</translation>
    </message>
    <message>
        <source>Animation</source>
        <translation>Animation</translation>
    </message>
    <message>
        <source>Grösse:</source>
        <translation>Size:</translation>
    </message>
    <message>
        <source>Frames:</source>
        <translation>Frames:</translation>
    </message>
    <message>
        <source>Wellen</source>
        <translation>Waves</translation>
    </message>
    <message>
        <source>Anzahl:</source>
        <translation>Count:</translation>
    </message>
    <message>
        <source>Bewegung</source>
        <translation>Motion</translation>
    </message>
    <message>
        <source>Geschwindigkeit:</source>
        <translation>Speed:</translation>
    </message>
    <message>
        <source>Richtung:</source>
        <translation>Direction:</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Weiter</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>Berechne Wasser. Bitte warten...</source>
        <translation>Computing water. Please wait...</translation>
    </message>
    <message>
        <source>Zu wenig Speicher</source>
        <translation>Not enough memory</translation>
    </message>
    <message>
        <source>Für eine Textur von %1 × %2 Texeln mit %3 Frames reicht der Speicher nicht.
%4</source>
        <translation>There is not enough memory for a texture of %1 × %2 texels with %3 frames.
%4</translation>
    </message>
</context>
</TS>
