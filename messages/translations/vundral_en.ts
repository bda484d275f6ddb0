<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>CommandLine</name>
    <message>
        <source>Aufruf: vundral [--lang de|en]</source>
        <translation>Usage: vundral [--lang de|en]</translation>
    </message>
    <message>
        <source>Macht nahtlose, nahtlos wiederholbare animierte Wassertexturen für Spiele.</source>
        <translation>Makes seamless, seamlessly looping animated water textures for games.</translation>
    </message>
    <message>
        <source>Optionen:</source>
        <translation>Options:</translation>
    </message>
    <message>
        <source>  --lang de|en   Sprache der Oberfläche (Vorgabe: de, oder VUNDRAL_LANG)</source>
        <translation>  --lang de|en   language of the interface (default: de, or VUNDRAL_LANG)</translation>
    </message>
    <message>
        <source>  -h, --help     diese Hilfe zeigen und beenden</source>
        <translation>  -h, --help     show this help and exit</translation>
    </message>
    <message>
        <source>  --version      die Version zeigen und beenden</source>
        <translation>  --version      show the version and exit</translation>
    </message>
    <message>
        <source>Das Handbuch: man vundral. Ohne Fenster macht vundral-cli dieselben Texturen (vundral-cli --help, man vundral-cli).</source>
        <translation>The manual: man vundral. Without a window, vundral-cli makes the same textures (vundral-cli --help, man vundral-cli).</translation>
    </message>
    <message>
        <source>unbekannte Option „%1“ (vundral --help zeigt die Optionen)</source>
        <translation>unknown option &quot;%1&quot; (vundral --help lists the options)</translation>
    </message>
    <message>
        <source>Fehler</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Vundral konnte nicht starten: Der Speicher reicht nicht, oder das Fenstersystem hat abgelehnt.</source>
        <translation>Vundral could not start: there is not enough memory, or the window system refused.</translation>
    </message>
</context>
<context>
    <name>JobManager</name>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ErrorText</name>
    <message>
        <source>nicht genug Speicher</source>
        <translation>not enough memory</translation>
    </message>
    <message>
        <source>nicht genug Speicher für eine Textur von %1 × %2 Texeln mit %3 Frames</source>
        <translation>not enough memory for a texture of %1 x %2 texels and %3 frames</translation>
    </message>
    <message>
        <source>nicht genug Speicher für ein Bild von %1 × %2 Pixeln</source>
        <translation>not enough memory for a picture of %1 x %2</translation>
    </message>
    <message>
        <source>nicht genug Speicher für die gefilterten Höhen</source>
        <translation>not enough memory for the filtered heights</translation>
    </message>
    <message>
        <source>nicht genug Speicher zum Weichzeichnen</source>
        <translation>not enough memory to filter the heights</translation>
    </message>
    <message>
        <source>nicht genug Speicher zum Berechnen der Wellen</source>
        <translation>not enough memory to render the waves</translation>
    </message>
    <message>
        <source>nicht genug Speicher für die Steigungskarte</source>
        <translation>not enough memory for the slope map</translation>
    </message>
    <message>
        <source>nicht genug Speicher für das Animationsbild</source>
        <translation>not enough memory for the animation image</translation>
    </message>
    <message>
        <source>nicht genug Speicher für den Strip</source>
        <translation>not enough memory for the strip</translation>
    </message>
    <message>
        <source>nicht genug Speicher für den Strip &quot;%1&quot;</source>
        <translation>not enough memory for the strip of %1</translation>
    </message>
    <message>
        <source>nicht genug Speicher zum Schreiben der Frames &quot;%1*.png&quot;</source>
        <translation>not enough memory to write the frames %1*.png</translation>
    </message>
    <message>
        <source>nicht genug Speicher zum Lesen des PNG-Bildes</source>
        <translation>not enough memory to read the PNG picture</translation>
    </message>
    <message>
        <source>nicht genug Speicher zum Lesen des JPEG-Bildes</source>
        <translation>not enough memory to decode the JPEG picture</translation>
    </message>
    <message>
        <source>nicht genug Speicher zum Lesen des BMP-Bildes</source>
        <translation>not enough memory for the BMP picture</translation>
    </message>
    <message>
        <source>beschädigtes Bild</source>
        <translation>corrupt picture</translation>
    </message>
    <message>
        <source>nicht unterstütztes Bild</source>
        <translation>unsupported picture</translation>
    </message>
    <message>
        <source>beschädigter BMP-Dateikopf</source>
        <translation>corrupt BMP header</translation>
    </message>
    <message>
        <source>nicht unterstützter BMP-Dateikopf</source>
        <translation>unsupported BMP header</translation>
    </message>
    <message>
        <source>nicht unterstützte BMP-Kompression</source>
        <translation>unsupported BMP compression</translation>
    </message>
    <message>
        <source>nicht unterstützte BMP-Farbtiefe von %1 Bit</source>
        <translation>unsupported BMP bit depth: %1</translation>
    </message>
    <message>
        <source>nicht unterstützter BMP-Aufbau: die Pixel folgen nicht direkt auf den Dateikopf</source>
        <translation>unsupported BMP layout: pixels not right after the header</translation>
    </message>
    <message>
        <source>beschädigte BMP-Palette</source>
        <translation>corrupt BMP palette</translation>
    </message>
    <message>
        <source>BMP-Farbindex ausserhalb der Palette</source>
        <translation>BMP colour index outside the palette</translation>
    </message>
    <message>
        <source>beschädigtes BMP-Bild</source>
        <translation>corrupt BMP picture</translation>
    </message>
    <message>
        <source>Bilddatei zu gross</source>
        <translation>picture file too large</translation>
    </message>
    <message>
        <source>beschädigter PNG-Dateikopf</source>
        <translation>corrupt PNG header</translation>
    </message>
    <message>
        <source>beschädigte PNG-Datei: der IHDR-Block fehlt</source>
        <translation>corrupt PNG file: the IHDR chunk is missing</translation>
    </message>
    <message>
        <source>nicht unterstütztes PNG-Pixelformat</source>
        <translation>unsupported PNG pixel layout</translation>
    </message>
    <message>
        <source>beschädigte PNG-Datei</source>
        <translation>corrupt PNG file</translation>
    </message>
    <message>
        <source>nicht unterstützter JPEG-Farbraum</source>
        <translation>unsupported JPEG colour space</translation>
    </message>
    <message>
        <source>nicht unterstütztes JPEG-Pixelformat</source>
        <translation>unsupported JPEG pixel layout</translation>
    </message>
    <message>
        <source>beschädigte JPEG-Datei: zu viele Scans</source>
        <translation>corrupt JPEG file: too many scans</translation>
    </message>
    <message>
        <source>beschädigte JPEG-Datei</source>
        <translation>corrupt JPEG file</translation>
    </message>
    <message>
        <source>unbekannter Grund</source>
        <translation>unknown reason</translation>
    </message>
    <message>
        <source>%1: benötigt %2, verfügbar %3</source>
        <translation>%1: needs %2, %3 available</translation>
    </message>
    <message>
        <source>&quot;%1&quot; ist nicht lesbar: %2</source>
        <translation>cannot read %1: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; ist nicht schreibbar: %2</source>
        <translation>cannot write %1: %2</translation>
    </message>
    <message>
        <source>„%1“ und „%2“ führen zur selben Datei; nichts wurde geschrieben</source>
        <translation>%1 and %2 lead to the same file; nothing was written</translation>
    </message>
    <message>
        <source>ein anderer Export schreibt gerade dieselben Dateien (Sperre „%1“); nichts wurde geschrieben</source>
        <translation>another export is writing the same files (lock %1); nothing was written</translation>
    </message>
    <message>
        <source>die Datei ist zu gross für ein Bild</source>
        <translation>file too large for a picture</translation>
    </message>
    <message>
        <source>die Datei ist leer</source>
        <translation>empty file</translation>
    </message>
    <message>
        <source>die Datei ist unvollständig</source>
        <translation>truncated file</translation>
    </message>
    <message>
        <source>kein BMP-, PNG- oder JPEG-Bild</source>
        <translation>not a BMP, PNG or JPEG picture</translation>
    </message>
    <message>
        <source>das Bild ist leer</source>
        <translation>the picture is empty</translation>
    </message>
    <message>
        <source>kein Dateiname</source>
        <translation>not a file name</translation>
    </message>
    <message>
        <source>das Vorlagebild &quot;%1&quot; ist nicht lesbar: %2</source>
        <translation>cannot read the reference picture %1: %2</translation>
    </message>
    <message>
        <source>ungültige Bildgrösse von %1 × %2 Pixeln</source>
        <translation>invalid picture size: %1 x %2</translation>
    </message>
    <message>
        <source>das Bild ist mit %1 × %2 Pixeln zu gross</source>
        <translation>picture too large: %1 x %2</translation>
    </message>
    <message>
        <source>die Textur wurde noch nicht gezeichnet</source>
        <translation>the texture has not been drawn yet</translation>
    </message>
    <message>
        <source>; und %1 weitere</source>
        <translation>; and %1 more</translation>
    </message>
    <message>
        <source>%1 von %2 Frames nicht geschrieben: %3</source>
        <translation>%1 of %2 frames could not be written: %3</translation>
    </message>
    <message>
        <source>kein Vorlagebild geladen</source>
        <translation>no reference picture</translation>
    </message>
    <message>
        <source>unbekannter Weichzeichner</source>
        <translation>unknown filter</translation>
    </message>
    <message>
        <source>unbekannte Zeichenart</source>
        <translation>unknown drawing mode</translation>
    </message>
    <message>
        <source>unbekannter Fehler</source>
        <translation>unknown error</translation>
    </message>
    <message>
        <source>nicht genug Speicher für das Exportbild</source>
        <translation>not enough memory for the export image</translation>
    </message>
    <message>
        <source>nicht genug Speicher für die 16-Bit-Höhenkarte</source>
        <translation>not enough memory for the 16-bit heightmap</translation>
    </message>
    <message>
        <source>nicht genug Speicher für das Raster</source>
        <translation>not enough memory for the grid</translation>
    </message>
    <message>
        <source>nicht genug Speicher für das Raster &quot;%1&quot;</source>
        <translation>not enough memory for the grid of %1</translation>
    </message>
    <message>
        <source>nicht genug Speicher für das 16-Bit-Bild</source>
        <translation>not enough memory for the 16-bit sheet</translation>
    </message>
    <message>
        <source>nicht genug Speicher für das 16-Bit-Bild &quot;%1&quot;</source>
        <translation>not enough memory for the 16-bit sheet of %1</translation>
    </message>
    <message>
        <source>die Höhen der Textur sind nicht mehr vorhanden</source>
        <translation>the texture&apos;s heights are no longer kept</translation>
    </message>
    <message>
        <source>die Farbtiefe muss 8 oder 16 Bit betragen</source>
        <translation>the depth must be 8 or 16 bits</translation>
    </message>
    <message>
        <source>nicht genug Speicher für die Kaustik</source>
        <translation>not enough memory for the caustics</translation>
    </message>
    <message>
        <source>nicht genug Speicher für die OpenEXR-Werte</source>
        <translation>not enough memory for the OpenEXR samples</translation>
    </message>
    <message>
        <source>nicht genug Speicher für die Bewegungsvektoren</source>
        <translation>not enough memory for the motion vectors</translation>
    </message>
    <message>
        <source>nicht genug Speicher für die animierte Vorschau</source>
        <translation>not enough memory for the animated preview</translation>
    </message>
    <message>
        <source>OpenEXR-Dateien gibt es nur in den Zeichenarten Heightmap und Kaustik</source>
        <translation>OpenEXR files exist only in the heightmap and caustics modes</translation>
    </message>
    <message>
        <source>16-Bit-Bilder gibt es nur in der Zeichenart Heightmap</source>
        <translation>16-bit pictures are made in the heightmap mode only</translation>
    </message>
    <message>
        <source>die Kompression ist fehlgeschlagen</source>
        <translation>the compressor failed</translation>
    </message>
    <message>
        <source>das Kodieren ist fehlgeschlagen</source>
        <translation>the encoder failed</translation>
    </message>
    <message>
        <source>zu gross für WebP: %1 × %2 Pixel</source>
        <translation>too large for WebP: %1 x %2 pixels</translation>
    </message>
    <message>
        <source>zu gross für GIF: %1 × %2 Pixel</source>
        <translation>too large for GIF: %1 x %2 pixels</translation>
    </message>
    <message>
        <source>abgebrochen</source>
        <translation>cancelled</translation>
    </message>
    <message>
        <source>Meldung der Bibliothek: %1</source>
        <translation>library message: %1</translation>
    </message>
    <message>
        <source>ein Ordner, keine normale Datei</source>
        <translation>a folder, not a regular file</translation>
    </message>
    <message>
        <source>eine FIFO, keine normale Datei</source>
        <translation>a FIFO, not a regular file</translation>
    </message>
    <message>
        <source>ein Gerät, keine normale Datei</source>
        <translation>a device, not a regular file</translation>
    </message>
    <message>
        <source>ein Socket, keine normale Datei</source>
        <translation>a socket, not a regular file</translation>
    </message>
    <message>
        <source>keine normale Datei</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>keine</source>
        <translation>none</translation>
    </message>
    <message>
        <source>eine Datei konnte nicht ersetzt werden</source>
        <translation>a file could not be replaced</translation>
    </message>
    <message>
        <source>der Export ist unvollständig: %1; ersetzt: %2; unverändert: %3</source>
        <translation>the export is incomplete: %1; replaced: %2; left as they were: %3</translation>
    </message>
</context>
<context>
    <name>Feedback</name>
    <message>
        <source>1 Datei geschrieben: %1</source>
        <translation>1 file written: %1</translation>
    </message>
    <message>
        <source>%1 Dateien geschrieben: %2</source>
        <translation>%1 files written: %2</translation>
    </message>
    <message>
        <source>Abgebrochen: keine Datei geschrieben oder geändert</source>
        <translation>Cancelled: no file written or changed</translation>
    </message>
    <message>
        <source>Abgebrochen: die Textur ist unverändert</source>
        <translation>Cancelled: the texture is unchanged</translation>
    </message>
    <message>
        <source>Einstellungen geladen: %1</source>
        <translation>Settings loaded: %1</translation>
    </message>
</context>
<context>
    <name>LoadSettings</name>
    <message>
        <source>Einstellungen laden</source>
        <translation>Load settings</translation>
    </message>
    <message>
        <source>Fehler beim Laden</source>
        <translation>Error while loading</translation>
    </message>
    <message>
        <source>Das Referenzbild &quot;%1&quot; der Einstellungsdatei &quot;%2&quot; konnte nicht geladen werden: %3.</source>
        <translation>The reference picture &quot;%1&quot; of the settings file &quot;%2&quot; could not be loaded: %3.</translation>
    </message>
</context>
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
    <name>ReadingJob</name>
    <message>
        <source>Lese „%1“ …</source>
        <translation>Reading %1 …</translation>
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
        <source>Einstellungen (%1)</source>
        <translation>Settings (%1)</translation>
    </message>
    <message>
        <source>Farbe wählen</source>
        <translation>Choose a colour</translation>
    </message>
</context>
<context>
    <name>SettingsFile</name>
    <message>
        <source> oder </source>
        <translation> or </translation>
    </message>
    <message>
        <source>ein Objekt</source>
        <translation>an object</translation>
    </message>
    <message>
        <source>einen Text</source>
        <translation>text</translation>
    </message>
    <message>
        <source>eine Zahl</source>
        <translation>a number</translation>
    </message>
    <message>
        <source>eine Liste von Zahlen</source>
        <translation>a list of numbers</translation>
    </message>
    <message>
        <source>eine ganze Zahl von 0 bis %1 (0: automatisch)</source>
        <translation>an integer from 0 to %1 (0: automatic)</translation>
    </message>
    <message>
        <source>eine ganze Zahl von %1 bis %2</source>
        <translation>an integer from %1 to %2</translation>
    </message>
    <message>
        <source>eine Zahl von %1 bis %2</source>
        <translation>a number from %1 to %2</translation>
    </message>
    <message>
        <source>eine Zahl größer als %1 und höchstens %2</source>
        <translation>a number greater than %1 and at most %2</translation>
    </message>
    <message>
        <source>eine Farbe als „#RRGGBB“</source>
        <translation>a colour as &quot;#RRGGBB&quot;</translation>
    </message>
    <message>
        <source>einen Dateinamen als Text</source>
        <translation>a file name as text</translation>
    </message>
    <message>
        <source>keinen Wert</source>
        <translation>no value</translation>
    </message>
    <message>
        <source>Die Einstellungsdatei „%1“ ist nicht lesbar.</source>
        <translation>cannot read the settings file %1</translation>
    </message>
    <message>
        <source>Die Einstellungsdatei „%1“ ist nicht lesbar: %2.</source>
        <translation>cannot read the settings file %1: %2</translation>
    </message>
    <message>
        <source>Die Einstellungsdatei „%1“ ist ungültig: Sie enthält kein JSON-Objekt mit Schlüsseln.</source>
        <translation>%1: not a settings file (the JSON is not one object of keys)</translation>
    </message>
    <message>
        <source>Die Einstellungsdatei „%1“ ist ungültig: Den Schlüssel „%2“ gibt es nicht.</source>
        <translation>%1: unknown key &quot;%2&quot;</translation>
    </message>
    <message>
        <source>Die Einstellungsdatei „%1“ ist ungültig: „%2“ nimmt %3, nicht %4.</source>
        <translation>%1: &quot;%2&quot; takes %3, not %4</translation>
    </message>
    <message>
        <source>Die Einstellungsdatei „%1“ ist ungültig.</source>
        <translation>%1: not a settings file</translation>
    </message>
    <message>
        <source>Die Einstellungsdatei „%1“ ist ungültig: Der Modus „reference“ braucht ein Referenzbild unter „reference“.</source>
        <translation>%1: &quot;mode&quot; reference needs a picture under &quot;reference&quot;</translation>
    </message>
    <message>
        <source>Die Einstellungsdatei „%1“ ist ungültig: „depth“ 16 gibt es nur im Modus „heightmap“.</source>
        <translation>%1: &quot;depth&quot; 16 needs &quot;mode&quot; heightmap</translation>
    </message>
    <message>
        <source>Die Einstellungsdatei „%1“ ist ungültig: „%2“ passt nicht zu den anderen Werten.</source>
        <translation>%1: &quot;%2&quot; does not go with the other values</translation>
    </message>
    <message>
        <source>Die Einstellungsdatei „%1“ ist zu gross: Sie darf höchstens %2 haben.</source>
        <translation>%1: not a settings file (larger than %2)</translation>
    </message>
    <message>
        <source>Die Einstellungsdatei „%1“ ist keine Textdatei: Byte %2 ist ein Nullbyte.</source>
        <translation>%1: not a settings file (byte %2 is a NUL byte)</translation>
    </message>
    <message>
        <source>Die Einstellungsdatei „%1“ ist ungültig: Der Text von „%2“ enthält das Zeichen U+0000.</source>
        <translation>%1: the text of &quot;%2&quot; holds the character U+0000</translation>
    </message>
    <message>
        <source>Die Einstellungsdatei „%1“ ist in UTF-16 geschrieben; Einstellungsdateien sind UTF-8-Text.</source>
        <translation>%1: not a settings file (UTF-16 text; settings files are UTF-8)</translation>
    </message>
    <message>
        <source>Die Einstellungsdatei „%1“ ist kein UTF-8-Text: Byte %2 passt nicht.</source>
        <translation>%1: not a settings file (not UTF-8 text at byte %2)</translation>
    </message>
    <message>
        <source>Die Einstellungsdatei „%1“ ist ungültig: Sie ist in Zeile %2, Spalte %3 tiefer als %4 Ebenen verschachtelt.</source>
        <translation>%1: not a settings file (nested deeper than %4 levels at line %2, column %3)</translation>
    </message>
    <message>
        <source>Die Einstellungsdatei „%1“ ist keine gültige JSON-Datei: Sie bricht in Zeile %2, Spalte %3 ab.</source>
        <translation>%1: not a settings file (the JSON breaks off at line %2, column %3)</translation>
    </message>
    <message>
        <source>Die Einstellungsdatei „%1“ ist ungültig: Die Zahl %2 in Zeile %3 ist zu gross.</source>
        <translation>%1: not a settings file (the number %2 in line %3 is too large)</translation>
    </message>
</context>
<context>
    <name>ParameterField</name>
    <message>
        <source>%1 bis %2</source>
        <translation>%1 to %2</translation>
    </message>
</context>
<context>
    <name>TMain</name>
    <message>
        <source>Noch keine Textur erzeugt</source>
        <translation>No texture made yet</translation>
    </message>
    <message>
        <source>Für den letzten Befehl reicht der Speicher nicht; er wurde abgebrochen.</source>
        <translation>There is not enough memory for the last command; it was stopped.</translation>
    </message>
    <message>
        <source>Der letzte Befehl ist an einem unerwarteten Fehler gescheitert.</source>
        <translation>The last command failed with an unexpected error.</translation>
    </message>
    <message>
        <source>Technische Meldung: %1</source>
        <translation>Technical message: %1</translation>
    </message>
    <message>
        <source>Fehler</source>
        <translation>Error</translation>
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
        <source>Strip speichern</source>
        <translation>Save strip</translation>
    </message>
    <message>
        <source>Fehler beim Speichern</source>
        <translation>Error while saving</translation>
    </message>
    <message>
        <source>Die Frames zu &quot;%1&quot; konnten nicht gespeichert werden: %2.</source>
        <translation>The frames for &quot;%1&quot; could not be saved: %2.</translation>
    </message>
    <message>
        <source>Die Datei &quot;%1&quot; konnte nicht gespeichert werden: %2.</source>
        <translation>The file &quot;%1&quot; could not be saved: %2.</translation>
    </message>
    <message>
        <source>E&amp;xportieren...</source>
        <translation>&amp;Export...</translation>
    </message>
    <message>
        <source>Einstellungen &amp;laden...</source>
        <translation>&amp;Load Settings...</translation>
    </message>
    <message>
        <source>&amp;Ansicht</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>&amp;Werkbank</source>
        <translation>&amp;Workbench</translation>
    </message>
    <message>
        <source>&amp;Rückgängig</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>Wieder&amp;herstellen</source>
        <translation>&amp;Redo</translation>
    </message>
    <message>
        <source>Der Strip wird %1 px breit. Über 16384 px: viele Engines lehnen das ab. Trotzdem speichern?</source>
        <translation>The strip will be %1 px wide. Over 16384 px: many engines refuse it. Save anyway?</translation>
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
        <source>Die Textur konnte nicht weichgezeichnet werden: %1.</source>
        <translation>The texture could not be blurred: %1.</translation>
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
        <source>Fehler beim Laden</source>
        <translation>Error while loading</translation>
    </message>
    <message>
        <source>Die Textur konnte nicht gezeichnet werden: %1.</source>
        <translation>The texture could not be drawn: %1.</translation>
    </message>
    <message>
        <source>Das Bild &quot;%1&quot; konnte nicht geladen werden: %2.</source>
        <translation>The picture &quot;%1&quot; could not be loaded: %2.</translation>
    </message>
</context>
<context>
    <name>TSettingsExport</name>
    <message>
        <source>Exportieren</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Anordnung</source>
        <translation>Arrangement</translation>
    </message>
    <message>
        <source>Strip</source>
        <translation>Strip</translation>
    </message>
    <message>
        <source>Raster</source>
        <translation>Grid</translation>
    </message>
    <message>
        <source>Einzelbilder</source>
        <translation>Single frames</translation>
    </message>
    <message>
        <source>Spalten:</source>
        <translation>Columns:</translation>
    </message>
    <message>
        <source>Normalen</source>
        <translation>Normals</translation>
    </message>
    <message>
        <source>Klassisch</source>
        <translation>Classic</translation>
    </message>
    <message>
        <source>OpenGL</source>
        <translation>OpenGL</translation>
    </message>
    <message>
        <source>DirectX</source>
        <translation>DirectX</translation>
    </message>
    <message>
        <source>Vorschau</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>keine</source>
        <translation>none</translation>
    </message>
    <message>
        <source>WebP</source>
        <translation>WebP</translation>
    </message>
    <message>
        <source>GIF</source>
        <translation>GIF</translation>
    </message>
    <message>
        <source>Dateien</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>16 Bit</source>
        <translation>16 bits</translation>
    </message>
    <message>
        <source>Einstellungen speichern (JSON)</source>
        <translation>Save settings (JSON)</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Exportiere. Bitte warten...</source>
        <translation>Exporting. Please wait...</translation>
    </message>
    <message>
        <source>Fehler beim Exportieren</source>
        <translation>Error while exporting</translation>
    </message>
    <message>
        <source>Die Dateien zu &quot;%1&quot; konnten nicht gespeichert werden: %2.</source>
        <translation>The files for &quot;%1&quot; could not be saved: %2.</translation>
    </message>
    <message>
        <source>Ergebnis</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>Vundrals eigene, wie gezeichnet: +X links, +Y oben</source>
        <translation>Vundral&apos;s own, as drawn: +X left, +Y up</translation>
    </message>
    <message>
        <source>+X rechts, +Y oben: OpenGL-Engines, Unity, Godot, Blender</source>
        <translation>+X right, +Y up: OpenGL engines, Unity, Godot, Blender</translation>
    </message>
    <message>
        <source>+X rechts, +Y unten: DirectX-Engines, Unreal</source>
        <translation>+X right, +Y down: DirectX engines, Unreal</translation>
    </message>
    <message>
        <source>automatisch</source>
        <translation>automatic</translation>
    </message>
    <message>
        <source>%1 Dateien, je %2 × %3 px</source>
        <translation>%1 files, %2 × %3 px each</translation>
    </message>
    <message>
        <source>%1 × %2 px, 1 leere Zelle</source>
        <translation>%1 × %2 px, 1 empty cell</translation>
    </message>
    <message>
        <source>%1 × %2 px, %3 leere Zellen</source>
        <translation>%1 × %2 px, %3 empty cells</translation>
    </message>
    <message>
        <source>%1 × %2 px</source>
        <translation>%1 × %2 px</translation>
    </message>
    <message>
        <source>Über 16384 px: viele Engines lehnen das ab</source>
        <translation>Over 16384 px: many engines refuse it</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>PNG</source>
        <translation>PNG</translation>
    </message>
    <message>
        <source>OpenEXR</source>
        <translation>OpenEXR</translation>
    </message>
    <message>
        <source>Bewegung</source>
        <translation>Motion</translation>
    </message>
    <message>
        <source>Bewegungsvektoren</source>
        <translation>Motion vectors</translation>
    </message>
    <message>
        <source>Y oben</source>
        <translation>Y up</translation>
    </message>
    <message>
        <source>Y unten</source>
        <translation>Y down</translation>
    </message>
    <message>
        <source>16 Bit RGB</source>
        <translation>16-bit RGB</translation>
    </message>
    <message>
        <source>8 Bit RGBA</source>
        <translation>8-bit RGBA</translation>
    </message>
    <message>
        <source>&lt;Name&gt;_motion.png neben den Bildern: die Bewegung jedes Texels zum nächsten Frame, für Flipbook-Überblendung</source>
        <translation>&lt;name&gt;_motion.png beside the pictures: each texel's motion to the next frame, for flipbook blending</translation>
    </message>
    <message>
        <source>v wächst nach oben: OpenGL, Unity, Godot</source>
        <translation>v grows upward: OpenGL, Unity, Godot</translation>
    </message>
    <message>
        <source>Bildzeilen: DirectX, Unreal</source>
        <translation>image rows: DirectX, Unreal</translation>
    </message>
    <message>
        <source>Art:</source>
        <translation>Kind:</translation>
    </message>
    <message>
        <source>Angepasst</source>
        <translation>Fitted</translation>
    </message>
    <message>
        <source>Schritte</source>
        <translation>Steps</translation>
    </message>
    <message>
        <source>So angepasst, dass die Überblendung entlang der Vektoren den wahren Zwischenbildern am nächsten kommt</source>
        <translation>Fitted so that blending along the vectors comes closest to the true in-between frames</translation>
    </message>
    <message>
        <source>Die ganzen Schritte der Kreiswellen, nach ihren Höhen gewichtet</source>
        <translation>The circular waves&apos; whole steps, weighted by their heights</translation>
    </message>
    <message>
        <source>Raster für Mipmaps</source>
        <translation>Sheet for mipmaps</translation>
    </message>
    <message>
        <source>Zeilen:</source>
        <translation>Rows:</translation>
    </message>
    <message>
        <source>Rand (Texel):</source>
        <translation>Gutter (texels):</translation>
    </message>
    <message>
        <source>Zweierpotenz (8 × 4 für 32 Frames)</source>
        <translation>Powers of two (8 × 4 for 32 frames)</translation>
    </message>
    <message>
        <source>Texel um jede Zelle, gefüllt mit dem eigenen, umlaufenden Frame: keine Nähte in den Mipmaps</source>
        <translation>Texels around every cell, filled with the frame itself, wrapped: no seams in the mipmaps</translation>
    </message>
    <message>
        <source>Spalten und Zeilen als Zweierpotenzen, wie Engines sie erwarten</source>
        <translation>Columns and rows as powers of two, as engines expect them</translation>
    </message>
    <message>
        <source>Vorschaubild</source>
        <translation>Preview picture</translation>
    </message>
    <message>
        <source>Ausgabe</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>Beleuchtet</source>
        <translation>Lit</translation>
    </message>
    <message>
        <source>Die Normalmap beleuchtet, wie die beleuchtete Ansicht</source>
        <translation>The normal map lit, as in the lit view</translation>
    </message>
    <message>
        <source>Licht X:</source>
        <translation>Light X:</translation>
    </message>
    <message>
        <source>Licht Y:</source>
        <translation>Light Y:</translation>
    </message>
    <message>
        <source>Grundfarbe:</source>
        <translation>Base colour:</translation>
    </message>
    <message>
        <source>Kacheln (N × N):</source>
        <translation>Tiles (N × N):</translation>
    </message>
    <message>
        <source>Bilder pro Sekunde:</source>
        <translation>Frames per second:</translation>
    </message>
    <message>
        <source>Alle Dateien</source>
        <translation>All files</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>name</translation>
    </message>
    <message>
        <source>%1 … %2: %3 Dateien, je %4</source>
        <translation>%1 … %2: %3 files, %4 each</translation>
    </message>
    <message>
        <source>%1: %2, %3 Frames, %4 Bilder/s</source>
        <translation>%1: %2, %3 frames, %4 fps</translation>
    </message>
    <message>
        <source>%1: alle Einstellungen</source>
        <translation>%1: every setting</translation>
    </message>
    <message>
        <source>Zusammen 1 Datei</source>
        <translation>1 file in all</translation>
    </message>
    <message>
        <source>Zusammen %1 Dateien</source>
        <translation>%1 files in all</translation>
    </message>
    <message>
        <source>%1 × %2 Zellen sind weniger als %3 Frames</source>
        <translation>%1 × %2 cells are fewer than %3 frames</translation>
    </message>
    <message>
        <source>Diese Wahl passt nicht zur Zeichnung</source>
        <translation>This choice does not fit the drawing</translation>
    </message>
    <message>
        <source>%1 × %2 Zellen</source>
        <translation>%1 × %2 cells</translation>
    </message>
    <message>
        <source>Überblendung: Fehler bei b = ½</source>
        <translation>Blending: Error at b = ½</translation>
    </message>
    <message>
        <source>Messen</source>
        <translation>Measure</translation>
    </message>
    <message>
        <source>Mittlerer Fehler jeder Überblendung gegen das wahre Zwischenbild, als Teil der größten Höhe</source>
        <translation>Mean error of each blending against the true in-between frame, as a fraction of the largest height</translation>
    </message>
    <message>
        <source>nicht messbar</source>
        <translation>cannot be measured</translation>
    </message>
    <message>
        <source>ohne: %1</source>
        <translation>none: %1</translation>
    </message>
    <message>
        <source>überblendet: %1</source>
        <translation>cross-faded: %1</translation>
    </message>
    <message>
        <source>mit Bewegungsvektoren: %1</source>
        <translation>along motion vectors: %1</translation>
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
        <source>Für eine Textur von %1 × %2 Texeln mit %3 Frames reicht der Speicher nicht: benötigt %4, verfügbar %5.</source>
        <translation>There is not enough memory for a texture of %1 × %2 texels with %3 frames: it needs %4, %5 are available.</translation>
    </message>
    <message>
        <source>Für eine Textur von %1 × %2 Texeln mit %3 Frames reicht der Speicher nicht.</source>
        <translation>There is not enough memory for a texture of %1 × %2 texels with %3 frames.</translation>
    </message>
</context>
<context>
    <name>TWerkbank</name>
    <message>
        <source>%1 bis %2</source>
        <translation>%1 to %2</translation>
    </message>
    <message>
        <source>Werkbank</source>
        <translation>Workbench</translation>
    </message>
    <message>
        <source>Texel</source>
        <translation>texels</translation>
    </message>
    <message>
        <source>Wasser</source>
        <translation>Water</translation>
    </message>
    <message>
        <source>Breite:</source>
        <translation>Width:</translation>
    </message>
    <message>
        <source>Höhe:</source>
        <translation>Height:</translation>
    </message>
    <message>
        <source>Frames:</source>
        <translation>Frames:</translation>
    </message>
    <message>
        <source>Wellen:</source>
        <translation>Waves:</translation>
    </message>
    <message>
        <source>Grösse von:</source>
        <translation>Size from:</translation>
    </message>
    <message>
        <source>Grösse bis:</source>
        <translation>Size to:</translation>
    </message>
    <message>
        <source>Texel pro Frame</source>
        <translation>texels per frame</translation>
    </message>
    <message>
        <source>Geschwindigkeit von:</source>
        <translation>Speed from:</translation>
    </message>
    <message>
        <source>Geschwindigkeit bis:</source>
        <translation>Speed to:</translation>
    </message>
    <message>
        <source>Grad</source>
        <translation>degrees</translation>
    </message>
    <message>
        <source>Richtung von:</source>
        <translation>Direction from:</translation>
    </message>
    <message>
        <source>Richtung bis:</source>
        <translation>Direction to:</translation>
    </message>
    <message>
        <source>Startwert:</source>
        <translation>Seed:</translation>
    </message>
    <message>
        <source>Festhalten</source>
        <translation>Hold</translation>
    </message>
    <message>
        <source>Neu würfeln</source>
        <translation>Reroll</translation>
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
        <source>Zeichnen</source>
        <translation>Draw</translation>
    </message>
    <message>
        <source>Heightmap</source>
        <translation>Height map</translation>
    </message>
    <message>
        <source>Normalmap</source>
        <translation>Normal map</translation>
    </message>
    <message>
        <source>Textur</source>
        <translation>Texture</translation>
    </message>
    <message>
        <source>Referenztextur</source>
        <translation>Reference texture</translation>
    </message>
    <message>
        <source>Kaustik</source>
        <translation>Caustics</translation>
    </message>
    <message>
        <source>Kaustik-Tiefe:</source>
        <translation>Caustic depth:</translation>
    </message>
    <message>
        <source>Kaustik-Höhe:</source>
        <translation>Caustic height:</translation>
    </message>
    <message>
        <source>Kaustik-Grenze:</source>
        <translation>Caustic clip:</translation>
    </message>
    <message>
        <source>Kaustik-Photonen:</source>
        <translation>Caustic photons:</translation>
    </message>
    <message>
        <source>Stärke:</source>
        <translation>Strength:</translation>
    </message>
    <message>
        <source>Licht x:</source>
        <translation>Light x:</translation>
    </message>
    <message>
        <source>Licht y:</source>
        <translation>Light y:</translation>
    </message>
    <message>
        <source>Inv. Lichtstärke:</source>
        <translation>Inv. light strength:</translation>
    </message>
    <message>
        <source>Farben:</source>
        <translation>Colours:</translation>
    </message>
    <message>
        <source>Referenzbild laden...</source>
        <translation>Load reference picture...</translation>
    </message>
    <message>
        <source>Berechne...</source>
        <translation>Computing...</translation>
    </message>
    <message>
        <source>Referenzbild laden</source>
        <translation>Load reference picture</translation>
    </message>
    <message>
        <source>Fehler beim Laden</source>
        <translation>Error while loading</translation>
    </message>
    <message>
        <source>Das Bild &quot;%1&quot; konnte nicht geladen werden: %2.</source>
        <translation>The picture &quot;%1&quot; could not be loaded: %2.</translation>
    </message>
    <message>
        <source>über %1 bis %2</source>
        <translation>above %1 up to %2</translation>
    </message>
    <message>
        <source>Kreiswellen</source>
        <translation>Circular waves</translation>
    </message>
    <message>
        <source>Ozean</source>
        <translation>Ocean</translation>
    </message>
    <message>
        <source>Kreisförmige Wellen, wie im Wasser-Dialog</source>
        <translation>Circular waves, as in the water dialog</translation>
    </message>
    <message>
        <source>Offene See: vom Wind getriebene Wellen, kachelbar und in einer Periode geschlossen</source>
        <translation>Open sea: wind-driven waves that tile and loop over one period</translation>
    </message>
    <message>
        <source>m</source>
        <translation>m</translation>
    </message>
    <message>
        <source>Kachelgröße (m):</source>
        <translation>Patch size (m):</translation>
    </message>
    <message>
        <source>Breite der Textur in Metern</source>
        <translation>The texture&apos;s width in metres</translation>
    </message>
    <message>
        <source>Wind (m/s):</source>
        <translation>Wind (m/s):</translation>
    </message>
    <message>
        <source>m/s</source>
        <translation>m/s</translation>
    </message>
    <message>
        <source>Windgeschwindigkeit</source>
        <translation>Wind speed</translation>
    </message>
    <message>
        <source>Windrichtung (°):</source>
        <translation>Wind direction (°):</translation>
    </message>
    <message>
        <source>0 nach rechts, 90 nach unten</source>
        <translation>0 toward the right, 90 downward</translation>
    </message>
    <message>
        <source>Ausrichtung:</source>
        <translation>Alignment:</translation>
    </message>
    <message>
        <source>Wie eng die Wellen dem Wind folgen (0: alle Richtungen gleich)</source>
        <translation>How closely the waves follow the wind (0: every direction alike)</translation>
    </message>
    <message>
        <source>Wellenhöhe (m):</source>
        <translation>Wave height (m):</translation>
    </message>
    <message>
        <source>Signifikante Wellenhöhe</source>
        <translation>Significant wave height</translation>
    </message>
    <message>
        <source>Periode (s):</source>
        <translation>Period (s):</translation>
    </message>
    <message>
        <source>s</source>
        <translation>s</translation>
    </message>
    <message>
        <source>Dauer der Schleife: die Frames zeigen eine Periode</source>
        <translation>The loop&apos;s duration: the frames show one period</translation>
    </message>
    <message>
        <source>Feinheit (m):</source>
        <translation>Cutoff (m):</translation>
    </message>
    <message>
        <source>Wellen deutlich kürzer als diese Länge klingen ab</source>
        <translation>Waves much shorter than this length fade out</translation>
    </message>
</context>
<context>
    <name>TViewMenu</name>
    <message>
        <source>Ver&amp;größern</source>
        <translation>Zoom &amp;In</translation>
    </message>
    <message>
        <source>Ver&amp;kleinern</source>
        <translation>Zoom &amp;Out</translation>
    </message>
    <message>
        <source>&amp;Einpassen</source>
        <translation>&amp;Fit to Window</translation>
    </message>
    <message>
        <source>&amp;Originalgröße (1:1)</source>
        <translation>&amp;Actual Size (1:1)</translation>
    </message>
    <message>
        <source>Kacheln &amp;1 × 1</source>
        <translation>Tiles &amp;1 × 1</translation>
    </message>
    <message>
        <source>Kacheln &amp;2 × 2</source>
        <translation>Tiles &amp;2 × 2</translation>
    </message>
    <message>
        <source>Kacheln &amp;3 × 3</source>
        <translation>Tiles &amp;3 × 3</translation>
    </message>
    <message>
        <source>Kacheln &amp;füllen das Fenster</source>
        <translation>Tiles Fill the Win&amp;dow</translation>
    </message>
    <message>
        <source>&amp;Pause</source>
        <translation>&amp;Pause</translation>
    </message>
    <message>
        <source>&amp;Voriges Bild</source>
        <translation>Pre&amp;vious Frame</translation>
    </message>
    <message>
        <source>&amp;Nächstes Bild</source>
        <translation>&amp;Next Frame</translation>
    </message>
    <message>
        <source>&amp;Schneller abspielen</source>
        <translation>Play Fas&amp;ter</translation>
    </message>
    <message>
        <source>&amp;Langsamer abspielen</source>
        <translation>Play &amp;Slower</translation>
    </message>
    <message>
        <source>&amp;Beleuchtet (Normalmap)</source>
        <translation>&amp;Lit (Normal Map)</translation>
    </message>
    <message>
        <source>Grun&amp;dfarbe der Beleuchtung...</source>
        <translation>Lit &amp;Base Colour...</translation>
    </message>
    <message>
        <source>Frame %1 / %2   %3 × %4   %5</source>
        <translation>Frame %1 / %2   %3 × %4   %5</translation>
    </message>
    <message>
        <source>angehalten</source>
        <translation>paused</translation>
    </message>
    <message>
        <source>%1 Bilder/s</source>
        <translation>%1 frames/s</translation>
    </message>
    <message>
        <source>&amp;Zwischenbilder: ohne</source>
        <translation>In-Between Frames: Non&amp;e</translation>
    </message>
    <message>
        <source>Zwischenbilder: &amp;überblendet</source>
        <translation>In-Between Frames: &amp;Cross-Faded</translation>
    </message>
    <message>
        <source>Zwischenbilder: &amp;mit Bewegungsvektoren</source>
        <translation>In-Between Frames: Along &amp;Motion Vectors</translation>
    </message>
    <message>
        <source>Frame %1 / %2   b = %3   %4 × %5   %6</source>
        <translation>Frame %1 / %2   b = %3   %4 × %5   %6</translation>
    </message>
</context>
</TS>
