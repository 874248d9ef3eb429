<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR">
<context>
    <name>ACLEditor</name>
    <message>
        <source>Palvor - Add channel</source>
        <translation>Palvor - Kanal ekle</translation>
    </message>
    <message>
        <source>Failed: Invalid channel</source>
        <translation>Başarısız: Geçersiz kanal</translation>
    </message>
    <message>
        <source>Palvor - Edit %1</source>
        <translation>Palvor - %1 düzenle</translation>
    </message>
    <message>
        <source>ID: %1</source>
        <translation>Kimlik: %1</translation>
    </message>
    <message>
        <source>Default server value</source>
        <translation>Varsayılan sunucu değeri</translation>
    </message>
    <message>
        <source>Channel must have a name</source>
        <translation>Kanalın bir adı olmalı</translation>
    </message>
    <message>
        <source>The server knows no registered user named %1; the access entries and group members for them were not sent.</source>
        <translation>Sunucu %1 adında kayıtlı bir kullanıcı tanımıyor; onlar için erişim kayıtları ve grup üyeleri gönderilmedi.</translation>
    </message>
    <message>
        <source>Deny</source>
        <translation>Reddet</translation>
    </message>
    <message>
        <source>Allow</source>
        <translation>İzin ver</translation>
    </message>
    <message>
        <source>Deny %1</source>
        <translation>%1 iznini reddet</translation>
    </message>
    <message>
        <source>This revokes the %1 privilege. If a privilege is both allowed and denied, it is denied.&lt;br /&gt;%2</source>
        <translation>Bu, %1 yetkisini geri alır. Bir yetkiye hem izin verilir hem de reddedilirse reddedilmiş olur.&lt;br /&gt;%2</translation>
    </message>
    <message>
        <source>Allow %1</source>
        <translation>%1 izni ver</translation>
    </message>
    <message>
        <source>This grants the %1 privilege. If a privilege is both allowed and denied, it is denied.&lt;br /&gt;%2</source>
        <translation>Bu, %1 yetkisini verir. Bir yetkiye hem izin verilir hem de reddedilirse reddedilmiş olur.&lt;br /&gt;%2</translation>
    </message>
</context>
<context>
    <name>ASIOConfig</name>
    <message>
        <source>ASIO</source>
        <translation>ASIO</translation>
    </message>
    <message>
        <source>Device selection</source>
        <translation>Aygıt seçimi</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Aygıt</translation>
    </message>
    <message>
        <source>Device to use for microphone</source>
        <translation>Mikrofon için kullanılacak aygıt</translation>
    </message>
    <message>
        <source>This chooses what device to query. You still need to actually query the device and select which channels to use.</source>
        <translation>Bu, hangi aygıtın sorgulanacağını seçer. Yine de aygıtı gerçekten sorgulamanız ve hangi kanalların kullanılacağını seçmeniz gerekir.</translation>
    </message>
    <message>
        <source>Device list</source>
        <translation>Aygıt listesi</translation>
    </message>
    <message>
        <source>&amp;Query</source>
        <translation>&amp;Sorgula</translation>
    </message>
    <message>
        <source>Query selected device</source>
        <translation>Seçili aygıtı sorgula</translation>
    </message>
    <message>
        <source>This queries the selected device for channels. Be aware that many ASIO drivers are buggy to the extreme, and querying them might cause a crash of either the application or the system.</source>
        <translation>Bu, seçili aygıtı kanallar için sorgular. Birçok ASIO sürücüsünün son derece hatalı olduğunu ve onları sorgulamanın uygulamanın ya da sistemin çökmesine yol açabileceğini unutmayın.</translation>
    </message>
    <message>
        <source>&amp;Configure</source>
        <translation>&amp;Yapılandır</translation>
    </message>
    <message>
        <source>Configure selected device</source>
        <translation>Seçili aygıtı yapılandır</translation>
    </message>
    <message>
        <source>This configures the selected device. Be aware that many ASIO drivers are buggy to the extreme, and querying them might cause a crash of either the application or the system.</source>
        <translation>Bu, seçili aygıtı yapılandırır. Birçok ASIO sürücüsünün son derece hatalı olduğunu ve onları sorgulamanın uygulamanın ya da sistemin çökmesine yol açabileceğini unutmayın.</translation>
    </message>
    <message>
        <source>Capabilities</source>
        <translation>Yetenekler</translation>
    </message>
    <message>
        <source>Driver name</source>
        <translation>Sürücü adı</translation>
    </message>
    <message>
        <source>Buffer size</source>
        <translation>Arabellek boyutu</translation>
    </message>
    <message>
        <source>Channels</source>
        <translation>Kanallar</translation>
    </message>
    <message>
        <source>Configure input channels</source>
        <translation>Giriş kanallarını yapılandır</translation>
    </message>
    <message>
        <source>This will configure the input channels for ASIO. Make sure you select at least one channel as microphone and speaker. &lt;i&gt;Microphone&lt;/i&gt; should be where your microphone is attached, and &lt;i&gt;Speaker&lt;/i&gt; should be a channel that samples &apos;&lt;i&gt;What you hear&lt;/i&gt;&apos;.&lt;br /&gt;For example, on the Audigy 2 ZS, a good selection for Microphone would be &apos;&lt;i&gt;Mic L&lt;/i&gt;&apos; while Speaker should be &apos;&lt;i&gt;Mix L&lt;/i&gt;&apos; and &apos;&lt;i&gt;Mix R&lt;/i&gt;&apos;.</source>
        <translation>Bu, ASIO için giriş kanallarını yapılandırır. Mikrofon ve hoparlör olarak en az birer kanal seçtiğinizden emin olun. &lt;i&gt;Mikrofon&lt;/i&gt; mikrofonunuzun takılı olduğu yer, &lt;i&gt;Hoparlör&lt;/i&gt; ise &apos;&lt;i&gt;Duyduğunuz&lt;/i&gt;&apos; sesi örnekleyen bir kanal olmalıdır.&lt;br /&gt;Örneğin Audigy 2 ZS&apos;de Mikrofon için iyi bir seçim &apos;&lt;i&gt;Mic L&lt;/i&gt;&apos;, Hoparlör için ise &apos;&lt;i&gt;Mix L&lt;/i&gt;&apos; ve &apos;&lt;i&gt;Mix R&lt;/i&gt;&apos; olur.</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Mikrofon</translation>
    </message>
    <message>
        <source>List of microphones</source>
        <translation>Mikrofonların listesi</translation>
    </message>
    <message>
        <source>&lt;-</source>
        <translation>&lt;-</translation>
    </message>
    <message>
        <source>Move from unused to microphone list</source>
        <translation>Kullanılmayanlardan mikrofon listesine taşı</translation>
    </message>
    <message>
        <source>-&gt;</source>
        <translation>-&gt;</translation>
    </message>
    <message>
        <source>Move from microphone to unused list</source>
        <translation>Mikrofondan kullanılmayanlar listesine taşı</translation>
    </message>
    <message>
        <source>Unused</source>
        <translation>Kullanılmayan</translation>
    </message>
    <message>
        <source>List of unused devices</source>
        <translation>Kullanılmayan aygıtların listesi</translation>
    </message>
    <message>
        <source>Move from unused to speakers list</source>
        <translation>Kullanılmayanlardan hoparlör listesine taşı</translation>
    </message>
    <message>
        <source>Move from speakers to unused list</source>
        <translation>Hoparlörlerden kullanılmayanlar listesine taşı</translation>
    </message>
    <message>
        <source>Speakers</source>
        <translation>Hoparlörler</translation>
    </message>
    <message>
        <source>List of speakers</source>
        <translation>Hoparlörlerin listesi</translation>
    </message>
    <message>
        <source>ASIO Initialization failed: %1</source>
        <translation>ASIO başlatılamadı: %1</translation>
    </message>
    <message>
        <source>Failed to instantiate ASIO driver</source>
        <translation>ASIO sürücüsü başlatılamadı</translation>
    </message>
    <message>
        <source>%1 (version %2)</source>
        <translation>%1 (sürüm %2)</translation>
    </message>
    <message>
        <source>%1 -&gt; %2 samples buffer, with %3 sample resolution (%4 preferred) at %5 Hz</source>
        <translation>%1 -&gt; %2 örneklik arabellek, %3 örnek çözünürlüğüyle (tercih edilen %4), %5 Hz</translation>
    </message>
</context>
<context>
    <name>AboutDialog</name>
    <message>
        <source>About Palvor</source>
        <translation>Palvor Hakkında</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Tamam</translation>
    </message>
</context>
<context>
    <name>AudioInput</name>
    <message>
        <source>Server maximum network bandwidth is only %1 kbit/s. Audio quality auto-adjusted to %2 kbit/s (%3 ms)</source>
        <translation>Sunucunun en yüksek ağ bant genişliği yalnızca %1 kbit/sn. Ses kalitesi kendiliğinden %2 kbit/sn&apos;ye (%3 ms) ayarlandı</translation>
    </message>
</context>
<context>
    <name>AudioInputDialog</name>
    <message>
        <source>Continuous</source>
        <translation>Sürekli</translation>
    </message>
    <message>
        <source>Voice Activity</source>
        <translation>Ses Etkinliği</translation>
    </message>
    <message>
        <source>Push To Talk</source>
        <translation>Bas-Konuş</translation>
    </message>
    <message>
        <source>Audio Input</source>
        <translation>Ses Girişi</translation>
    </message>
    <message>
        <source>Path to audio file</source>
        <translation>Ses dosyasının yolu</translation>
    </message>
    <message>
        <source>Interface</source>
        <translation>Arayüz</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Sistem</translation>
    </message>
    <message>
        <source>Input backend for audio</source>
        <translation>Ses için giriş arka ucu</translation>
    </message>
    <message>
        <source>Audio input system</source>
        <translation>Ses giriş sistemi</translation>
    </message>
    <message>
        <source>This is the input method to use for audio.</source>
        <translation>Bu, ses için kullanılacak giriş yöntemidir.</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Aygıt</translation>
    </message>
    <message>
        <source>Input device for audio</source>
        <translation>Ses için giriş aygıtı</translation>
    </message>
    <message>
        <source>Audio input device</source>
        <translation>Ses giriş aygıtı</translation>
    </message>
    <message>
        <source>&lt;b&gt;This is the input device to use for audio.&lt;/b&gt;</source>
        <translation>&lt;b&gt;Bu, ses için kullanılacak giriş aygıtıdır.&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Exclusive</source>
        <translation>Özel</translation>
    </message>
    <message>
        <source>Exclusive mode</source>
        <translation>Özel kip</translation>
    </message>
    <message>
        <source>&lt;b&gt;This opens the device in exclusive mode.&lt;/b&gt;&lt;br /&gt;No other application will be able to use the device.</source>
        <translation>&lt;b&gt;Bu, aygıtı özel kipte açar.&lt;/b&gt;&lt;br /&gt;Başka hiçbir uygulama aygıtı kullanamaz.</translation>
    </message>
    <message>
        <source>Transmission</source>
        <translation>İletim</translation>
    </message>
    <message>
        <source>&amp;Transmit</source>
        <translation>&amp;İlet</translation>
    </message>
    <message>
        <source>When to transmit your speech</source>
        <translation>Konuşmanızın ne zaman iletileceği</translation>
    </message>
    <message>
        <source>Transmission mode</source>
        <translation>İletim kipi</translation>
    </message>
    <message>
        <source>&lt;b&gt;This sets when speech should be transmitted.&lt;/b&gt;&lt;br /&gt;&lt;i&gt;Continuous&lt;/i&gt; - All the time&lt;br /&gt;&lt;i&gt;Voice Activity&lt;/i&gt; - When you are speaking clearly.&lt;br /&gt;&lt;i&gt;Push To Talk&lt;/i&gt; - When you hold down the hotkey set under &lt;i&gt;Shortcuts&lt;/i&gt;.</source>
        <translation>&lt;b&gt;Bu, konuşmanın ne zaman iletileceğini belirler.&lt;/b&gt;&lt;br /&gt;&lt;i&gt;Sürekli&lt;/i&gt; - Her zaman&lt;br /&gt;&lt;i&gt;Ses Etkinliği&lt;/i&gt; - Açıkça konuştuğunuzda.&lt;br /&gt;&lt;i&gt;Bas-Konuş&lt;/i&gt; - &lt;i&gt;Kısayollar&lt;/i&gt; altında ayarlanan kısayol tuşunu basılı tuttuğunuzda.</translation>
    </message>
    <message>
        <source>DoublePush Time</source>
        <translation>Çift Basma Süresi</translation>
    </message>
    <message>
        <source>If you press the PTT key twice in this time it will get locked.</source>
        <translation>Bas-konuş tuşuna bu süre içinde iki kez basarsanız tuş kilitlenir.</translation>
    </message>
    <message>
        <source>Push to talk lock threshold</source>
        <translation>Bas-konuş kilit eşiği</translation>
    </message>
    <message>
        <source>&lt;b&gt;DoublePush Time&lt;/b&gt;&lt;br /&gt;If you press the push-to-talk key twice during the configured interval of time it will be locked. The key stays locked until you press it again, or until the interval passes without a second press.</source>
        <translation>&lt;b&gt;Çift Basma Süresi&lt;/b&gt;&lt;br /&gt;Bas-konuş tuşuna ayarlanan süre içinde iki kez basarsanız tuş kilitlenir. Tuş, siz yeniden basana kadar ya da süre ikinci bir basış olmadan geçene kadar kilitli kalır.</translation>
    </message>
    <message>
        <source>Hold Time</source>
        <translation>Tutma Süresi</translation>
    </message>
    <message>
        <source>Time the microphone stays open after the PTT key is released</source>
        <translation>Bas-konuş tuşu bırakıldıktan sonra mikrofonun açık kaldığı süre</translation>
    </message>
    <message>
        <source>Push to talk hold threshold</source>
        <translation>Bas-konuş tutma eşiği</translation>
    </message>
    <message>
        <source>Display push to talk window</source>
        <translation>Bas-konuş penceresini göster</translation>
    </message>
    <message>
        <source>Amplitude</source>
        <translation>Genlik</translation>
    </message>
    <message>
        <source>Use Amplitude based speech detection</source>
        <translation>Genliğe dayalı konuşma algılama kullan</translation>
    </message>
    <message>
        <source>Signal to Noise</source>
        <translation>Sinyal Gürültü</translation>
    </message>
    <message>
        <source>Use SNR based speech detection</source>
        <translation>SNR&apos;ye dayalı konuşma algılama kullan</translation>
    </message>
    <message>
        <source>Voice &amp;Hold</source>
        <translation>Ses &amp;Tutma</translation>
    </message>
    <message>
        <source>How long to keep transmitting after silence</source>
        <translation>Sessizlikten sonra iletime ne kadar süre devam edileceği</translation>
    </message>
    <message>
        <source>Voice hold time</source>
        <translation>Ses tutma süresi</translation>
    </message>
    <message>
        <source>&lt;b&gt;This selects how long after a perceived stop in speech transmission should continue.&lt;/b&gt;&lt;br /&gt;Set this higher if your voice breaks up when you speak (seen by a rapidly blinking voice icon next to your name).</source>
        <translation>&lt;b&gt;Bu, konuşmada algılanan bir duraklamadan sonra iletimin ne kadar süre sürmesi gerektiğini belirler.&lt;/b&gt;&lt;br /&gt;Konuşurken sesiniz kesiliyorsa (adınızın yanındaki ses simgesinin hızla yanıp sönmesinden anlaşılır) bunu yükseltin.</translation>
    </message>
    <message>
        <source>Current speech detection chance</source>
        <translation>Geçerli konuşma algılama olasılığı</translation>
    </message>
    <message>
        <source>&lt;b&gt;This shows the current speech detection settings.&lt;/b&gt;&lt;br /&gt;You can change the settings from the Settings dialog or from the Audio Wizard.</source>
        <translation>&lt;b&gt;Bu, geçerli konuşma algılama ayarlarını gösterir.&lt;/b&gt;&lt;br /&gt;Ayarları Ayarlar penceresinden ya da Ses Sihirbazından değiştirebilirsiniz.</translation>
    </message>
    <message>
        <source>Silence Below</source>
        <translation>Altı Sessizlik</translation>
    </message>
    <message>
        <source>Signal values below this count as silence</source>
        <translation>Bunun altındaki sinyal değerleri sessizlik sayılır</translation>
    </message>
    <message>
        <source>Silence below threshold</source>
        <translation>Eşiğin altı sessizlik</translation>
    </message>
    <message>
        <source>Speech Above</source>
        <translation>Üstü Konuşma</translation>
    </message>
    <message>
        <source>Signal values above this count as voice</source>
        <translation>Bunun üstündeki sinyal değerleri ses sayılır</translation>
    </message>
    <message>
        <source>Speech above threshold</source>
        <translation>Eşiğin üstü konuşma</translation>
    </message>
    <message>
        <source>Compression</source>
        <translation>Sıkıştırma</translation>
    </message>
    <message>
        <source>&amp;Quality</source>
        <translation>&amp;Kalite</translation>
    </message>
    <message>
        <source>Quality of compression (peak bandwidth)</source>
        <translation>Sıkıştırma kalitesi (en yüksek bant genişliği)</translation>
    </message>
    <message>
        <source>Audio compression quality</source>
        <translation>Ses sıkıştırma kalitesi</translation>
    </message>
    <message>
        <source>&lt;b&gt;This sets the quality of compression.&lt;/b&gt;&lt;br /&gt;This determines how much bandwidth Palvor is allowed to use for outgoing audio.</source>
        <translation>&lt;b&gt;Bu, sıkıştırma kalitesini belirler.&lt;/b&gt;&lt;br /&gt;Bu, Palvor&apos;un giden ses için ne kadar bant genişliği kullanabileceğini belirler.</translation>
    </message>
    <message>
        <source>Audio per packet</source>
        <translation>Paket başına ses</translation>
    </message>
    <message>
        <source>How many audio frames to send per packet</source>
        <translation>Paket başına kaç ses çerçevesi gönderileceği</translation>
    </message>
    <message>
        <source>&lt;b&gt;This selects how many audio frames should be put in one packet.&lt;/b&gt;&lt;br /&gt;Increasing this will increase the latency of your voice, but will also reduce bandwidth requirements.</source>
        <translation>&lt;b&gt;Bu, bir pakete kaç ses çerçevesi konacağını belirler.&lt;/b&gt;&lt;br /&gt;Bunu artırmak sesinizin gecikmesini artırır, ama bant genişliği gereksinimini de azaltır.</translation>
    </message>
    <message>
        <source>Allow low delay mode</source>
        <translation>Düşük gecikme kipine izin ver</translation>
    </message>
    <message>
        <source>Allows the encoder to use its low-delay mode at high bitrates, which lowers latency at the cost of a little quality.</source>
        <translation>Kodlayıcının yüksek bit hızlarında düşük gecikme kipini kullanmasına izin verir; bu, biraz kalite karşılığında gecikmeyi azaltır.</translation>
    </message>
    <message>
        <source>Maximum bandwidth used for sending audio</source>
        <translation>Ses göndermek için kullanılan en yüksek bant genişliği</translation>
    </message>
    <message>
        <source>&lt;b&gt;This shows peak outgoing bandwidth used.&lt;/b&gt;&lt;br /&gt;This shows the peak amount of bandwidth sent out from your machine. Audio bitrate is the maximum bitrate (as we use VBR) for the audio data alone. Position is the bitrate used for positional information. Overhead is our framing and the IP packet headers (IP and UDP is 75% of this overhead).</source>
        <translation>&lt;b&gt;Bu, kullanılan en yüksek giden bant genişliğini gösterir.&lt;/b&gt;&lt;br /&gt;Bu, bilgisayarınızdan gönderilen en yüksek bant genişliği miktarını gösterir. Ses bit hızı, yalnızca ses verisi için en yüksek bit hızıdır (VBR kullandığımız için). Konum, konum bilgisi için kullanılan bit hızıdır. Ek yük, bizim çerçevelememiz ve IP paket başlıklarıdır (IP ve UDP bu ek yükün %75&apos;idir).</translation>
    </message>
    <message>
        <source>Audio Processing</source>
        <translation>Ses İşleme</translation>
    </message>
    <message>
        <source>Max. Amplification</source>
        <translation>En Fazla Yükseltme</translation>
    </message>
    <message>
        <source>Maximum amplification of input sound</source>
        <translation>Giriş sesinin en fazla yükseltilmesi</translation>
    </message>
    <message>
        <source>Maximum amplification</source>
        <translation>En fazla yükseltme</translation>
    </message>
    <message>
        <source>&lt;b&gt;Maximum amplification of input.&lt;/b&gt;&lt;br /&gt;Palvor normalizes the input volume before compressing, and this sets how much it&apos;s allowed to amplify.&lt;br /&gt;The actual level is continually updated based on your current speech pattern, but it will never go above the level specified here.&lt;br /&gt;If the &lt;i&gt;Microphone loudness&lt;/i&gt; level of the audio statistics hover around 100%, you probably want to set this to 2.0 or so, but if, like most people, you are unable to reach 100%, set this to something much higher.&lt;br /&gt;Ideally, set it so &lt;i&gt;Microphone Loudness * Amplification Factor &gt;= 100&lt;/i&gt;, even when you&apos;re speaking really soft.&lt;br /&gt;&lt;br /&gt;Note that there is no harm in setting this to maximum, but Palvor will start picking up other conversations if you leave it to auto-tune to that level.</source>
        <translation>&lt;b&gt;Girişin en fazla yükseltilmesi.&lt;/b&gt;&lt;br /&gt;Palvor, sıkıştırmadan önce giriş ses düzeyini normalleştirir; bu ayar ne kadar yükseltebileceğini belirler.&lt;br /&gt;Gerçek düzey, o anki konuşma biçiminize göre sürekli güncellenir, ama hiçbir zaman burada belirtilen düzeyin üstüne çıkmaz.&lt;br /&gt;Ses istatistiklerindeki &lt;i&gt;Mikrofon yüksekliği&lt;/i&gt; düzeyi %100 dolayında geziniyorsa bunu 2.0 kadar yapmak isteyebilirsiniz; çoğu kişi gibi %100&apos;e ulaşamıyorsanız çok daha yüksek bir değer seçin.&lt;br /&gt;En iyisi, çok yumuşak konuşurken bile &lt;i&gt;Mikrofon Yüksekliği * Yükseltme Katsayısı &gt;= 100&lt;/i&gt; olacak biçimde ayarlamaktır.&lt;br /&gt;&lt;br /&gt;Bunu en yükseğe ayarlamanın bir zararı yoktur, ama kendiliğinden o düzeye ayarlanmasına izin verirseniz Palvor başka konuşmaları da almaya başlar.</translation>
    </message>
    <message>
        <source>Echo Cancellation</source>
        <translation>Yankı Giderme</translation>
    </message>
    <message>
        <source>Echo cancellation mode</source>
        <translation>Yankı giderme kipi</translation>
    </message>
    <message>
        <source>Noise suppression</source>
        <translation>Gürültü bastırma</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Kapalı</translation>
    </message>
    <message>
        <source>Speex</source>
        <translation>Speex</translation>
    </message>
    <message>
        <source>RNNoise</source>
        <translation>RNNoise</translation>
    </message>
    <message>
        <source>Both</source>
        <translation>Her ikisi</translation>
    </message>
    <message>
        <source>Speex suppression strength</source>
        <translation>Speex bastırma gücü</translation>
    </message>
    <message>
        <source>This controls the amount by which Speex will suppress noise.</source>
        <translation>Bu, Speex&apos;in gürültüyü ne kadar bastıracağını denetler.</translation>
    </message>
    <message>
        <source>Noise suppression strength</source>
        <translation>Gürültü bastırma gücü</translation>
    </message>
    <message>
        <source>&lt;b&gt;This sets the amount of noise suppression to apply.&lt;/b&gt;&lt;br /&gt;The higher this value, the more aggressively stationary noise will be suppressed.</source>
        <translation>&lt;b&gt;Bu, uygulanacak gürültü bastırma miktarını belirler.&lt;/b&gt;&lt;br /&gt;Değer ne kadar yüksekse durağan gürültü o kadar güçlü bastırılır.</translation>
    </message>
    <message>
        <source>Misc</source>
        <translation>Çeşitli</translation>
    </message>
    <message>
        <source>Audio cue when using...</source>
        <translation>Şunu kullanırken sesli uyarı...</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Açık</translation>
    </message>
    <message>
        <source>Gets played when starting to transmit</source>
        <translation>İletim başlarken çalınır</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation>&amp;Gözat...</translation>
    </message>
    <message>
        <source>&amp;Preview</source>
        <translation>Ö&amp;nizleme</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Kapalı</translation>
    </message>
    <message>
        <source>Gets played when stopping to transmit</source>
        <translation>İletim dururken çalınır</translation>
    </message>
    <message>
        <source>B&amp;rowse...</source>
        <translation>Göz&amp;at...</translation>
    </message>
    <message>
        <source>R&amp;eset</source>
        <translation>S&amp;ıfırla</translation>
    </message>
    <message>
        <source>Mute cue</source>
        <translation>Susturma uyarısı</translation>
    </message>
    <message>
        <source>Gets played when you are trying to speak while being muted</source>
        <translation>Susturulmuşken konuşmaya çalıştığınızda çalınır</translation>
    </message>
    <message>
        <source>Br&amp;owse...</source>
        <translation>Gö&amp;zat...</translation>
    </message>
    <message>
        <source>Pre&amp;view</source>
        <translation>Ö&amp;nizleme</translation>
    </message>
    <message>
        <source>Idle action</source>
        <translation>Boşta eylemi</translation>
    </message>
    <message>
        <source>after</source>
        <translation>Boşta geçen</translation>
    </message>
    <message>
        <source>Idle action time threshold (in minutes)</source>
        <translation>Boşta eylemi süre eşiği (dakika)</translation>
    </message>
    <message>
        <source>How long to remain idle before the idle action is performed.</source>
        <translation>Boşta eylemi yapılmadan önce ne kadar süre boşta kalınacağı.</translation>
    </message>
    <message>
        <source>minutes do</source>
        <translation>dakika sonra şunu yap</translation>
    </message>
    <message>
        <source>What to do when idle</source>
        <translation>Boştayken ne yapılacağı</translation>
    </message>
    <message>
        <source>nothing</source>
        <translation>hiçbir şey</translation>
    </message>
    <message>
        <source>deafen</source>
        <translation>sağırlaştır</translation>
    </message>
    <message>
        <source>mute</source>
        <translation>sustur</translation>
    </message>
    <message>
        <source>Undo Idle action upon activity</source>
        <translation>Etkinlik olunca boşta eylemini geri al</translation>
    </message>
    <message>
        <source>If enabled this tries to cancel out echo from the audio stream.</source>
        <translation>Açıksa bu, ses akışındaki yankıyı gidermeye çalışır.</translation>
    </message>
    <message>
        <source>Disable echo cancellation.</source>
        <translation>Yankı gidermeyi kapat.</translation>
    </message>
    <message>
        <source>Echo cancellation is not supported for the interface combination &quot;%1&quot; (in) and &quot;%2&quot; (out).</source>
        <translation>Yankı giderme, &quot;%1&quot; (giriş) ve &quot;%2&quot; (çıkış) arayüz birleşimi için desteklenmiyor.</translation>
    </message>
    <message>
        <source>Access to the microphone was denied. Please check that your operating system&apos;s microphone settings allow Palvor to use the microphone.</source>
        <translation>Mikrofona erişim reddedildi. Lütfen işletim sisteminizin mikrofon ayarlarının Palvor&apos;un mikrofonu kullanmasına izin verdiğini denetleyin.</translation>
    </message>
    <message>
        <source>%1 kbit/s (Audio %2, Position %4, Overhead %3)</source>
        <translation>%1 kbit/sn (Ses %2, Konum %4, Ek yük %3)</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 sn</translation>
    </message>
    <message>
        <source>seconds</source>
        <translation>saniye</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>milliseconds</source>
        <translation>milisaniye</translation>
    </message>
    <message>
        <source>%1 kb/s</source>
        <translation>%1 kb/sn</translation>
    </message>
    <message>
        <source>kilobits per second</source>
        <translation>kilobit/saniye</translation>
    </message>
    <message>
        <source>%1</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>-%1 dB</source>
        <translation>-%1 dB</translation>
    </message>
    <message>
        <source>decibels</source>
        <translation>desibel</translation>
    </message>
</context>
<context>
    <name>AudioOutput</name>
    <message>
        <source>Positional audio cannot work with mono output devices!</source>
        <translation>Konumsal ses tek kanallı çıkış aygıtlarıyla çalışamaz!</translation>
    </message>
</context>
<context>
    <name>AudioOutputDialog</name>
    <message>
        <source>None</source>
        <translation>Hiçbiri</translation>
    </message>
    <message>
        <source>Local</source>
        <translation>Yerel</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Sunucu</translation>
    </message>
    <message>
        <source>Distance at which audio volume from another player starts decreasing</source>
        <translation>Başka bir oyuncudan gelen ses düzeyinin azalmaya başladığı uzaklık</translation>
    </message>
    <message>
        <source>Distance at which a player&apos;s audio volume has reached its minimum value</source>
        <translation>Bir oyuncunun ses düzeyinin en düşük değerine ulaştığı uzaklık</translation>
    </message>
    <message>
        <source>The minimum volume a player&apos;s audio will fade out to with increasing distance. Set to 0% for it to fade into complete silence for a realistic maximum hearing distance.</source>
        <translation>Bir oyuncunun sesinin uzaklık arttıkça azalarak ineceği en düşük düzey. Gerçekçi bir en büyük duyma uzaklığı için tamamen sessizliğe inmesini istiyorsanız %0 yapın.</translation>
    </message>
    <message>
        <source>If an audio source is close enough, blooming will cause the audio to be played on all speakers more or less regardless of their position (albeit with lower volume)</source>
        <translation>Bir ses kaynağı yeterince yakınsa, parlama sesin konumlarından aşağı yukarı bağımsız olarak tüm hoparlörlerde (daha düşük düzeyde de olsa) çalınmasına yol açar</translation>
    </message>
    <message>
        <source>Audio Output</source>
        <translation>Ses Çıkışı</translation>
    </message>
    <message>
        <source>Interface</source>
        <translation>Arayüz</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Sistem</translation>
    </message>
    <message>
        <source>Output method for audio</source>
        <translation>Ses için çıkış yöntemi</translation>
    </message>
    <message>
        <source>Audio output system</source>
        <translation>Ses çıkış sistemi</translation>
    </message>
    <message>
        <source>&lt;b&gt;This is the output method to use for audio.&lt;/b&gt;</source>
        <translation>&lt;b&gt;Bu, ses için kullanılacak çıkış yöntemidir.&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Aygıt</translation>
    </message>
    <message>
        <source>Output device for audio</source>
        <translation>Ses için çıkış aygıtı</translation>
    </message>
    <message>
        <source>Audio output device</source>
        <translation>Ses çıkış aygıtı</translation>
    </message>
    <message>
        <source>&lt;b&gt;This is the output device to use for audio.&lt;/b&gt;</source>
        <translation>&lt;b&gt;Bu, ses için kullanılacak çıkış aygıtıdır.&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Exclusive</source>
        <translation>Özel</translation>
    </message>
    <message>
        <source>Exclusive mode, not recommended.</source>
        <translation>Özel kip, önerilmez.</translation>
    </message>
    <message>
        <source>&lt;b&gt;This opens the device in exclusive mode.&lt;/b&gt;&lt;br /&gt;No other application will be able to use the device.</source>
        <translation>&lt;b&gt;Bu, aygıtı özel kipte açar.&lt;/b&gt;&lt;br /&gt;Başka hiçbir uygulama aygıtı kullanamaz.</translation>
    </message>
    <message>
        <source>Default &amp;Jitter Buffer</source>
        <translation>Varsayılan &amp;Titreşim Arabelleği</translation>
    </message>
    <message>
        <source>Safety margin for jitter buffer</source>
        <translation>Titreşim arabelleği için güvenlik payı</translation>
    </message>
    <message>
        <source>Jitter buffer time</source>
        <translation>Titreşim arabelleği süresi</translation>
    </message>
    <message>
        <source>&lt;b&gt;This sets the minimum safety margin for the jitter buffer.&lt;/b&gt;&lt;br /&gt;All incoming audio is buffered, and the jitter buffer continually tries to push the buffer to the minimum sustainable by your network, so latency can be as low as possible. This sets the minimum buffer size to use.</source>
        <translation>&lt;b&gt;Bu, titreşim arabelleği için en küçük güvenlik payını belirler.&lt;/b&gt;&lt;br /&gt;Gelen tüm ses arabelleğe alınır ve titreşim arabelleği, gecikme olabildiğince düşük olsun diye arabelleği sürekli olarak ağınızın kaldırabileceği en küçük boyuta çekmeye çalışır. Bu, kullanılacak en küçük arabellek boyutunu belirler.</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Ses düzeyi</translation>
    </message>
    <message>
        <source>Volume of incoming speech</source>
        <translation>Gelen konuşmanın ses düzeyi</translation>
    </message>
    <message>
        <source>&lt;b&gt;This adjusts the volume of incoming speech.&lt;/b&gt;&lt;br /&gt;Note that if you increase this beyond 100%, audio will be distorted.</source>
        <translation>&lt;b&gt;Bu, gelen konuşmanın ses düzeyini ayarlar.&lt;/b&gt;&lt;br /&gt;Bunu %100&apos;ün üstüne çıkarırsanız sesin bozulacağını unutmayın.</translation>
    </message>
    <message>
        <source>Output Delay</source>
        <translation>Çıkış Gecikmesi</translation>
    </message>
    <message>
        <source>Amount of data to buffer</source>
        <translation>Arabelleğe alınacak veri miktarı</translation>
    </message>
    <message>
        <source>Output delay of incoming speech</source>
        <translation>Gelen konuşmanın çıkış gecikmesi</translation>
    </message>
    <message>
        <source>This sets the amount of data to pre-buffer in the output buffer. Experiment with different values and set it to the lowest which doesn&apos;t cause rapid jitter in the sound.</source>
        <translation>Bu, çıkış arabelleğinde önceden arabelleğe alınacak veri miktarını belirler. Farklı değerler deneyin ve seste hızlı titreşime yol açmayan en düşük değeri seçin.</translation>
    </message>
    <message>
        <source>Attenuation</source>
        <translation>Kısma</translation>
    </message>
    <message>
        <source>Attenuate applications by...</source>
        <translation>Uygulamaları şu kadar kıs...</translation>
    </message>
    <message>
        <source>Attenuation of other applications during speech</source>
        <translation>Konuşma sırasında diğer uygulamaların kısılması</translation>
    </message>
    <message>
        <source>Attenuation percentage</source>
        <translation>Kısma yüzdesi</translation>
    </message>
    <message>
        <source>&lt;b&gt;Attenuate volume of other applications during speech&lt;/b&gt;&lt;br /&gt;Palvor supports decreasing the volume of other applications during incoming and/or outgoing speech. This sets the attenuation of other applications if the feature is enabled.</source>
        <translation>&lt;b&gt;Konuşma sırasında diğer uygulamaların sesini kıs&lt;/b&gt;&lt;br /&gt;Palvor, gelen ve/veya giden konuşma sırasında diğer uygulamaların sesini azaltabilir. Özellik açıksa bu, diğer uygulamaların ne kadar kısılacağını belirler.</translation>
    </message>
    <message>
        <source>while other users talk</source>
        <translation>diğer kullanıcılar konuşurken</translation>
    </message>
    <message>
        <source>Attenuate other applications while other users talk</source>
        <translation>Diğer kullanıcılar konuşurken diğer uygulamaları kıs</translation>
    </message>
    <message>
        <source>while you talk</source>
        <translation>siz konuşurken</translation>
    </message>
    <message>
        <source>Attenuate other applications while you talk</source>
        <translation>Siz konuşurken diğer uygulamaları kıs</translation>
    </message>
    <message>
        <source>Attenuate other users while talking as Priority Speaker</source>
        <translation>Öncelikli Konuşmacı olarak konuşurken diğer kullanıcıları kıs</translation>
    </message>
    <message>
        <source>If checked, other users are attenuated while a priority speaker talks</source>
        <translation>İşaretliyse öncelikli bir konuşmacı konuşurken diğer kullanıcılar kısılır</translation>
    </message>
    <message>
        <source>Only attenuate applications using the same output device</source>
        <translation>Yalnızca aynı çıkış aygıtını kullanan uygulamaları kıs</translation>
    </message>
    <message>
        <source>Attenuate PulseAudio loopback modules</source>
        <translation>PulseAudio geri döngü modüllerini kıs</translation>
    </message>
    <message>
        <source>Positional Audio</source>
        <translation>Konumsal Ses</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>Etkinleştir</translation>
    </message>
    <message>
        <source>Enable positional audio</source>
        <translation>Konumsal sesi etkinleştir</translation>
    </message>
    <message>
        <source>Places other speakers by the positions their games report.</source>
        <translation>Diğer konuşmacıları oyunlarının bildirdiği konumlara yerleştirir.</translation>
    </message>
    <message>
        <source>Headphones</source>
        <translation>Kulaklık</translation>
    </message>
    <message>
        <source>The connected &quot;speakers&quot; are actually headphones</source>
        <translation>Bağlı &quot;hoparlörler&quot; aslında kulaklık</translation>
    </message>
    <message>
        <source>Checking this indicates that you don&apos;t have speakers connected, just headphones. This is important, as speakers are usually in front of you, while headphones are directly to your left/right.</source>
        <translation>Bunu işaretlemek, hoparlör değil yalnızca kulaklık bağlı olduğunu belirtir. Bu önemlidir, çünkü hoparlörler genellikle önünüzdedir, kulaklıklar ise doğrudan solunuzda ve sağınızdadır.</translation>
    </message>
    <message>
        <source> m</source>
        <translation> m</translation>
    </message>
    <message>
        <source> %</source>
        <translation> %</translation>
    </message>
    <message>
        <source>Minimum Distance</source>
        <translation>En Küçük Uzaklık</translation>
    </message>
    <message>
        <source>Minimum distance</source>
        <translation>En küçük uzaklık</translation>
    </message>
    <message>
        <source>Maximum Distance</source>
        <translation>En Büyük Uzaklık</translation>
    </message>
    <message>
        <source>Maximum distance</source>
        <translation>En büyük uzaklık</translation>
    </message>
    <message>
        <source>Minimum Volume</source>
        <translation>En Düşük Ses Düzeyi</translation>
    </message>
    <message>
        <source>Minimum volume</source>
        <translation>En düşük ses düzeyi</translation>
    </message>
    <message>
        <source>Bloom</source>
        <translation>Parlama</translation>
    </message>
    <message>
        <source>Factor for sound volume increase</source>
        <translation>Ses düzeyini artırma katsayısı</translation>
    </message>
    <message>
        <source>Loopback Test</source>
        <translation>Geri Döngü Sınaması</translation>
    </message>
    <message>
        <source>&amp;Loopback</source>
        <translation>&amp;Geri Döngü</translation>
    </message>
    <message>
        <source>Desired loopback mode</source>
        <translation>İstenen geri döngü kipi</translation>
    </message>
    <message>
        <source>Loopback test mode</source>
        <translation>Geri döngü sınama kipi</translation>
    </message>
    <message>
        <source>&lt;b&gt;This enables one of the loopback test modes.&lt;/b&gt;&lt;br /&gt;&lt;i&gt;None&lt;/i&gt; - Loopback disabled&lt;br /&gt;&lt;i&gt;Local&lt;/i&gt; - Emulate a local server.&lt;br /&gt;&lt;i&gt;Server&lt;/i&gt; - Request loopback from server.&lt;br /&gt;Please note than when loopback is enabled, no other users will hear your voice. This setting is not saved on application exit.</source>
        <translation>&lt;b&gt;Bu, geri döngü sınama kiplerinden birini açar.&lt;/b&gt;&lt;br /&gt;&lt;i&gt;Hiçbiri&lt;/i&gt; - Geri döngü kapalı&lt;br /&gt;&lt;i&gt;Yerel&lt;/i&gt; - Yerel bir sunucuyu taklit et.&lt;br /&gt;&lt;i&gt;Sunucu&lt;/i&gt; - Sunucudan geri döngü iste.&lt;br /&gt;Geri döngü açıkken başka hiçbir kullanıcının sesinizi duymayacağını unutmayın. Bu ayar uygulamadan çıkarken kaydedilmez.</translation>
    </message>
    <message>
        <source>Delay Variance</source>
        <translation>Gecikme Değişkenliği</translation>
    </message>
    <message>
        <source>Variance in packet latency</source>
        <translation>Paket gecikmesindeki değişkenlik</translation>
    </message>
    <message>
        <source>Loopback artificial delay</source>
        <translation>Geri döngü yapay gecikmesi</translation>
    </message>
    <message>
        <source>&lt;b&gt;This sets the packet latency variance for loopback testing.&lt;/b&gt;&lt;br /&gt;Most audio paths contain some variable latency. This allows you to set that variance for loopback mode testing. This setting is not saved on application exit.</source>
        <translation>&lt;b&gt;Bu, geri döngü sınaması için paket gecikmesi değişkenliğini belirler.&lt;/b&gt;&lt;br /&gt;Çoğu ses yolunda değişken bir gecikme vardır. Bu, geri döngü kipi sınaması için o değişkenliği ayarlamanızı sağlar. Bu ayar uygulamadan çıkarken kaydedilmez.</translation>
    </message>
    <message>
        <source>Packet Loss</source>
        <translation>Paket Kaybı</translation>
    </message>
    <message>
        <source>Packet loss for loopback mode</source>
        <translation>Geri döngü kipi için paket kaybı</translation>
    </message>
    <message>
        <source>Loopback artificial packet loss</source>
        <translation>Geri döngü yapay paket kaybı</translation>
    </message>
    <message>
        <source>&lt;b&gt;This sets the packet loss for loopback mode.&lt;/b&gt;&lt;br /&gt;This will be the ratio of packets lost. Unless your outgoing bandwidth is peaked or there&apos;s something wrong with your network connection, this will be 0%</source>
        <translation>&lt;b&gt;Bu, geri döngü kipi için paket kaybını belirler.&lt;/b&gt;&lt;br /&gt;Bu, kaybolan paketlerin oranı olur. Giden bant genişliğiniz dolmadıkça ya da ağ bağlantınızda bir sorun olmadıkça bu %0 olacaktır</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>milliseconds</source>
        <translation>milisaniye</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>meters</source>
        <translation>metre</translation>
    </message>
</context>
<context>
    <name>AudioOutputSample</name>
    <message>
        <source>Choose sound file</source>
        <translation>Ses dosyası seçin</translation>
    </message>
    <message>
        <source>Invalid sound file</source>
        <translation>Geçersiz ses dosyası</translation>
    </message>
    <message>
        <source>The file &apos;%1&apos; cannot be used by Palvor. Please select a file with a compatible format and encoding.</source>
        <translation>&apos;%1&apos; dosyası Palvor tarafından kullanılamıyor. Lütfen uyumlu bir biçim ve kodlamada bir dosya seçin.</translation>
    </message>
</context>
<context>
    <name>AudioStats</name>
    <message>
        <source>Audio Statistics</source>
        <translation>Ses İstatistikleri</translation>
    </message>
    <message>
        <source>This shows the peak power in the last frame (20 ms), and is the same measurement as you would usually find displayed as &quot;input power&quot;. Please disregard this and look at &lt;b&gt;Microphone power&lt;/b&gt; instead, which is much more steady and disregards outliers.</source>
        <translation>Bu, son çerçevedeki (20 ms) en yüksek gücü gösterir ve genellikle &quot;giriş gücü&quot; olarak gösterilen ölçümle aynıdır. Lütfen bunu boş verin ve onun yerine çok daha kararlı olan ve aykırı değerleri yok sayan &lt;b&gt;Mikrofon gücü&lt;/b&gt;ne bakın.</translation>
    </message>
    <message>
        <source>Input Levels</source>
        <translation>Giriş Düzeyleri</translation>
    </message>
    <message>
        <source>Peak microphone level</source>
        <translation>En yüksek mikrofon düzeyi</translation>
    </message>
    <message>
        <source>Peak power in last frame</source>
        <translation>Son çerçevedeki en yüksek güç</translation>
    </message>
    <message>
        <source>Peak speaker level</source>
        <translation>En yüksek hoparlör düzeyi</translation>
    </message>
    <message>
        <source>This shows the peak power of the speakers in the last frame (20 ms). Unless you are using a multi-channel sampling method (such as ASIO) with speaker channels configured, this will be 0. If you have such a setup configured, and this still shows 0 while you&apos;re playing audio from other programs, your setup is not working.</source>
        <translation>Bu, son çerçevedeki (20 ms) hoparlörlerin en yüksek gücünü gösterir. Hoparlör kanalları yapılandırılmış çok kanallı bir örnekleme yöntemi (ASIO gibi) kullanmıyorsanız bu 0 olur. Böyle bir kurulumunuz varsa ve başka programlardan ses çalarken bu hâlâ 0 gösteriyorsa kurulumunuz çalışmıyor demektir.</translation>
    </message>
    <message>
        <source>Peak clean level</source>
        <translation>En yüksek temiz düzey</translation>
    </message>
    <message>
        <source>This shows the peak power in the last frame (20 ms) after all processing. Ideally, this should be -96 dB when you&apos;re not talking. In reality, a sound studio should see -60 dB, and you should hopefully see somewhere around -20 dB. When you are talking, this should rise to somewhere between -5 and -10 dB.&lt;br /&gt;If you are using echo cancellation, and this rises to more than -15 dB when you&apos;re not talking, your setup is not working, and you&apos;ll annoy other users with echoes.</source>
        <translation>Bu, tüm işlemlerden sonra son çerçevedeki (20 ms) en yüksek gücü gösterir. İdeal olarak konuşmadığınızda -96 dB olmalıdır. Gerçekte bir ses stüdyosunda -60 dB görülür; siz de umarız -20 dB dolaylarında görürsünüz. Konuşurken bu -5 ile -10 dB arasına çıkmalıdır.&lt;br /&gt;Yankı giderme kullanıyorsanız ve konuşmadığınızda bu -15 dB&apos;in üstüne çıkıyorsa kurulumunuz çalışmıyor demektir ve diğer kullanıcıları yankılarla rahatsız edersiniz.</translation>
    </message>
    <message>
        <source>Signal Analysis</source>
        <translation>Sinyal Çözümlemesi</translation>
    </message>
    <message>
        <source>Microphone power</source>
        <translation>Mikrofon gücü</translation>
    </message>
    <message>
        <source>How close the current input level is to ideal</source>
        <translation>Geçerli giriş düzeyinin ideale ne kadar yakın olduğu</translation>
    </message>
    <message>
        <source>This shows how close your current input volume is to the ideal. To adjust your microphone level, open whatever program you use to adjust the recording volume, and look at the value here while talking.&lt;br /&gt;&lt;b&gt;Talk loud, as you would when you&apos;re upset over getting fragged by a noob.&lt;/b&gt;&lt;br /&gt;Adjust the volume until this value is close to 100%, but make sure it doesn&apos;t go above. If it does go above, you are likely to get clipping in parts of your speech, which will degrade sound quality.</source>
        <translation>Bu, geçerli giriş düzeyinizin ideale ne kadar yakın olduğunu gösterir. Mikrofon düzeyinizi ayarlamak için kayıt düzeyini ayarladığınız programı açın ve konuşurken buradaki değere bakın.&lt;br /&gt;&lt;b&gt;Bir acemiye yenildiğinize sinirlendiğinizde konuşacağınız gibi yüksek sesle konuşun.&lt;/b&gt;&lt;br /&gt;Düzeyi bu değer %100&apos;e yaklaşana kadar ayarlayın, ama üstüne çıkmadığından emin olun. Üstüne çıkarsa konuşmanızın bazı bölümleri kırpılır ve ses kalitesi düşer.</translation>
    </message>
    <message>
        <source>Signal-To-Noise ratio</source>
        <translation>Sinyal-Gürültü oranı</translation>
    </message>
    <message>
        <source>Signal-To-Noise ratio from the microphone</source>
        <translation>Mikrofondan gelen Sinyal-Gürültü oranı</translation>
    </message>
    <message>
        <source>This is the Signal-To-Noise Ratio (SNR) of the microphone in the last frame (20 ms). It shows how much clearer the voice is compared to the noise.&lt;br /&gt;If this value is below 1.0, there&apos;s more noise than voice in the signal, and so quality is reduced.&lt;br /&gt;There is no upper limit to this value, but don&apos;t expect to see much above 40-50 without a sound studio.</source>
        <translation>Bu, mikrofonun son çerçevedeki (20 ms) Sinyal-Gürültü Oranıdır (SNR). Sesin gürültüye göre ne kadar net olduğunu gösterir.&lt;br /&gt;Bu değer 1.0&apos;ın altındaysa sinyalde sesten çok gürültü vardır ve bu yüzden kalite düşer.&lt;br /&gt;Bu değerin bir üst sınırı yoktur, ama bir ses stüdyosu olmadan 40-50&apos;nin çok üstünü görmeyi beklemeyin.</translation>
    </message>
    <message>
        <source>Speech Probability</source>
        <translation>Konuşma Olasılığı</translation>
    </message>
    <message>
        <source>Probability of speech</source>
        <translation>Konuşma olasılığı</translation>
    </message>
    <message>
        <source>This is the probability that the last frame (20 ms) was speech and not environment noise.&lt;br /&gt;Voice activity transmission depends on this being right. The trick with this is that the middle of a sentence is always detected as speech; the problem is the pauses between words and the start of speech. It&apos;s hard to distinguish a sigh from a word starting with &apos;h&apos;.&lt;br /&gt;If this is in bold font, it means Palvor is currently transmitting (if you&apos;re connected).</source>
        <translation>Bu, son çerçevenin (20 ms) ortam gürültüsü değil konuşma olma olasılığıdır.&lt;br /&gt;Ses etkinliğiyle iletim bunun doğru olmasına bağlıdır. İşin püf noktası şudur: bir cümlenin ortası her zaman konuşma olarak algılanır; sorun sözcükler arasındaki duraklamalar ve konuşmanın başlangıcıdır. Bir iç çekişi &apos;h&apos; ile başlayan bir sözcükten ayırmak zordur.&lt;br /&gt;Bu kalın yazılmışsa Palvor şu an iletim yapıyor demektir (bağlıysanız).</translation>
    </message>
    <message>
        <source>Configuration feedback</source>
        <translation>Yapılandırma geri bildirimi</translation>
    </message>
    <message>
        <source>Current audio bitrate</source>
        <translation>Geçerli ses bit hızı</translation>
    </message>
    <message>
        <source>Bitrate of last frame</source>
        <translation>Son çerçevenin bit hızı</translation>
    </message>
    <message>
        <source>This is the audio bitrate of the last compressed frame (20 ms), and as such will jump up and down as the VBR adjusts the quality. The peak bitrate can be adjusted in the Settings dialog.</source>
        <translation>Bu, son sıkıştırılan çerçevenin (20 ms) ses bit hızıdır; bu yüzden VBR kaliteyi ayarladıkça iner çıkar. En yüksek bit hızı Ayarlar penceresinden ayarlanabilir.</translation>
    </message>
    <message>
        <source>DoublePush interval</source>
        <translation>Çift basma aralığı</translation>
    </message>
    <message>
        <source>Time between last two Push-To-Talk presses</source>
        <translation>Son iki bas-konuş basışı arasındaki süre</translation>
    </message>
    <message>
        <source>This is the time between the last two presses of the push-to-talk button.</source>
        <translation>Bu, bas-konuş düğmesine yapılan son iki basış arasındaki süredir.</translation>
    </message>
    <message>
        <source>Speech Detection</source>
        <translation>Konuşma Algılama</translation>
    </message>
    <message>
        <source>Current speech detection chance</source>
        <translation>Geçerli konuşma algılama olasılığı</translation>
    </message>
    <message>
        <source>&lt;b&gt;This shows the current speech detection settings.&lt;/b&gt;&lt;br /&gt;You can change the settings from the Settings dialog or from the Audio Wizard.</source>
        <translation>&lt;b&gt;Bu, geçerli konuşma algılama ayarlarını gösterir.&lt;/b&gt;&lt;br /&gt;Ayarları Ayarlar penceresinden ya da Ses Sihirbazından değiştirebilirsiniz.</translation>
    </message>
    <message>
        <source>Signal and noise power spectrum</source>
        <translation>Sinyal ve gürültü güç izgesi</translation>
    </message>
    <message>
        <source>Power spectrum of input signal and noise estimate</source>
        <translation>Giriş sinyalinin güç izgesi ve gürültü tahmini</translation>
    </message>
    <message>
        <source>This shows the power spectrum of the current input signal (red line) and the current noise estimate (filled blue).&lt;br /&gt;All amplitudes are multiplied by 30 to show the interesting parts (how much more signal than noise is present in each waveband).&lt;br /&gt;This is probably only of interest if you&apos;re trying to fine-tune noise conditions on your microphone. Under good conditions, there should be just a tiny flutter of blue at the bottom. If the blue is more than halfway up on the graph, you have a seriously noisy environment.</source>
        <translation>Bu, geçerli giriş sinyalinin güç izgesini (kırmızı çizgi) ve geçerli gürültü tahminini (dolu mavi) gösterir.&lt;br /&gt;İlginç bölümleri (her dalga bandında gürültüden ne kadar fazla sinyal olduğunu) göstermek için tüm genlikler 30 ile çarpılır.&lt;br /&gt;Bu büyük olasılıkla yalnızca mikrofonunuzdaki gürültü koşullarına ince ayar yapmaya çalışıyorsanız ilginizi çeker. İyi koşullarda altta yalnızca küçük bir mavi kıpırtı olmalıdır. Mavi çizimin yarısından yukarıdaysa ortamınız çok gürültülüdür.</translation>
    </message>
    <message>
        <source>Echo Analysis</source>
        <translation>Yankı Çözümlemesi</translation>
    </message>
    <message>
        <source>Weights of the echo canceller</source>
        <translation>Yankı gidericinin ağırlıkları</translation>
    </message>
    <message>
        <source>This shows the weights of the echo canceller, with time increasing downwards and frequency increasing to the right.&lt;br /&gt;Ideally, this should be black, indicating no echo exists at all. More commonly, you&apos;ll have one or more horizontal stripes of bluish color representing time delayed echo. You should be able to see the weights updated in real time.&lt;br /&gt;Please note that as long as you have nothing to echo off, you won&apos;t see much useful data here. Play some music and things should stabilize. &lt;br /&gt;You can choose to view the real or imaginary parts of the frequency-domain weights, or alternately the computed modulus and phase. The most useful of these will likely be modulus, which is the amplitude of the echo, and shows you how much of the outgoing signal is being removed at that time step. The other viewing modes are mostly useful to people who want to tune the echo cancellation algorithms.&lt;br /&gt;Please note: If the entire image fluctuates massively while in modulus mode, the echo canceller fails to find any correlation whatsoever between the two input sources (speakers and microphone). Either you have a very long delay on the echo, or one of the input sources is configured wrong.</source>
        <translation>Bu, yankı gidericinin ağırlıklarını gösterir; zaman aşağıya, frekans sağa doğru artar.&lt;br /&gt;İdeal olarak bu siyah olmalı, yani hiç yankı olmamalıdır. Daha sık olarak, zaman gecikmeli yankıyı gösteren bir ya da birkaç yatay mavimsi şerit görürsünüz. Ağırlıkların gerçek zamanlı güncellendiğini görebilmelisiniz.&lt;br /&gt;Yankı yapacak bir şey olmadığı sürece burada pek yararlı veri görmeyeceğinizi unutmayın. Biraz müzik çalın, her şey oturacaktır. &lt;br /&gt;Frekans alanındaki ağırlıkların gerçel ya da sanal bölümlerini ya da hesaplanan modülü ve evreyi görmeyi seçebilirsiniz. Bunların en yararlısı büyük olasılıkla yankının genliği olan ve o zaman adımında giden sinyalin ne kadarının giderildiğini gösteren modüldür. Diğer görünüm kipleri daha çok yankı giderme algoritmalarına ince ayar yapmak isteyenlerin işine yarar.&lt;br /&gt;Lütfen dikkat: Modül kipindeyken tüm resim çok büyük dalgalanıyorsa yankı giderici iki giriş kaynağı (hoparlörler ve mikrofon) arasında hiçbir ilişki bulamıyor demektir. Ya yankıda çok uzun bir gecikme var ya da giriş kaynaklarından biri yanlış yapılandırılmış.</translation>
    </message>
    <message>
        <source>&gt;1000 ms</source>
        <translation>&gt;1000 ms</translation>
    </message>
</context>
<context>
    <name>AudioWizard</name>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>No buttons assigned</source>
        <translation>Atanmış düğme yok</translation>
    </message>
    <message>
        <source>Audio Tuning Wizard</source>
        <translation>Ses Ayar Sihirbazı</translation>
    </message>
    <message>
        <source>Introduction</source>
        <translation>Giriş</translation>
    </message>
    <message>
        <source>Welcome to the Palvor Audio Wizard</source>
        <translation>Palvor Ses Sihirbazına hoş geldiniz</translation>
    </message>
    <message>
        <source>This is the audio tuning wizard for Palvor. This will help you correctly set the input levels of your sound card, and also set the correct parameters for sound processing in Palvor.&lt;br /&gt;&lt;br /&gt;Please be aware that as long as this wizard is active, audio will be looped locally to allow you to listen to it, and no audio will be sent to the server.&lt;br /&gt;&lt;br /&gt;Note that you can cancel the wizard at any time without any effect on your current audio systems. The settings are only applied once the wizard is completed.</source>
        <translation>Bu, Palvor&apos;un ses ayar sihirbazıdır. Ses kartınızın giriş düzeylerini doğru ayarlamanıza ve Palvor&apos;da ses işleme için doğru değerleri ayarlamanıza yardım eder.&lt;br /&gt;&lt;br /&gt;Bu sihirbaz etkin olduğu sürece, dinleyebilmeniz için sesin yerel olarak geri döndürüleceğini ve sunucuya hiç ses gönderilmeyeceğini unutmayın.&lt;br /&gt;&lt;br /&gt;Sihirbazı istediğiniz zaman, geçerli ses sistemlerinizi hiç etkilemeden iptal edebilirsiniz. Ayarlar ancak sihirbaz tamamlanınca uygulanır.</translation>
    </message>
    <message>
        <source>Device selection</source>
        <translation>Aygıt seçimi</translation>
    </message>
    <message>
        <source>Selecting the input and output device to use with Palvor.</source>
        <translation>Palvor ile kullanılacak giriş ve çıkış aygıtını seçme.</translation>
    </message>
    <message>
        <source>Input Device</source>
        <translation>Giriş Aygıtı</translation>
    </message>
    <message>
        <source>This is the device your microphone is connected to.</source>
        <translation>Bu, mikrofonunuzun bağlı olduğu aygıttır.</translation>
    </message>
    <message>
        <source>Input method for audio</source>
        <translation>Ses için giriş yöntemi</translation>
    </message>
    <message>
        <source>Audio input system</source>
        <translation>Ses giriş sistemi</translation>
    </message>
    <message>
        <source>Input device to use</source>
        <translation>Kullanılacak giriş aygıtı</translation>
    </message>
    <message>
        <source>Audio input device</source>
        <translation>Ses giriş aygıtı</translation>
    </message>
    <message>
        <source>Use echo cancellation</source>
        <translation>Yankı giderme kullan</translation>
    </message>
    <message>
        <source>Cancel echo from headset or speakers</source>
        <translation>Kulaklık ya da hoparlörlerden gelen yankıyı gider</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Sistem</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Aygıt</translation>
    </message>
    <message>
        <source>Output Device</source>
        <translation>Çıkış Aygıtı</translation>
    </message>
    <message>
        <source>Select audio output device</source>
        <translation>Ses çıkış aygıtını seçin</translation>
    </message>
    <message>
        <source>This is the device your speakers or headphones are connected to.</source>
        <translation>Bu, hoparlörlerinizin ya da kulaklığınızın bağlı olduğu aygıttır.</translation>
    </message>
    <message>
        <source>Output method for audio</source>
        <translation>Ses için çıkış yöntemi</translation>
    </message>
    <message>
        <source>Audio output system</source>
        <translation>Ses çıkış sistemi</translation>
    </message>
    <message>
        <source>Output device to use</source>
        <translation>Kullanılacak çıkış aygıtı</translation>
    </message>
    <message>
        <source>Audio output device</source>
        <translation>Ses çıkış aygıtı</translation>
    </message>
    <message>
        <source>Enable positional audio</source>
        <translation>Konumsal sesi etkinleştir</translation>
    </message>
    <message>
        <source>Allows positioning of sound</source>
        <translation>Sesin konumlandırılmasını sağlar</translation>
    </message>
    <message>
        <source>Attenuate applications while other users talk</source>
        <translation>Diğer kullanıcılar konuşurken uygulamaları kıs</translation>
    </message>
    <message>
        <source>Enables attenuation of other applications while users talk to you</source>
        <translation>Kullanıcılar sizinle konuşurken diğer uygulamaların kısılmasını etkinleştirir</translation>
    </message>
    <message>
        <source>Device tuning</source>
        <translation>Aygıt ayarı</translation>
    </message>
    <message>
        <source>Changing hardware output delays to their minimum value.</source>
        <translation>Donanım çıkış gecikmeleri en düşük değerlerine getiriliyor.</translation>
    </message>
    <message>
        <source>To keep latency to an absolute minimum, it&apos;s important to buffer as little audio as possible on the soundcard. However, many soundcards report that they require a much smaller buffer than what they can actually work with, so the only way to set this value is to try and fail.&lt;br /&gt;&lt;br /&gt;You should hear a voice sample. Change the slider below to the lowest value which gives &lt;b&gt;no&lt;/b&gt; interruptions or jitter in the sound. Please note that local echo is disabled during this test.</source>
        <translation>Gecikmeyi en aza indirmek için ses kartında olabildiğince az sesi arabelleğe almak önemlidir. Ancak birçok ses kartı gerçekte çalışabildiklerinden çok daha küçük bir arabellek gerektirdiğini bildirir; bu yüzden bu değeri ayarlamanın tek yolu deneyip yanılmaktır.&lt;br /&gt;&lt;br /&gt;Bir ses örneği duymalısınız. Aşağıdaki sürgüyü seste &lt;b&gt;hiçbir&lt;/b&gt; kesinti ya da titreşim olmayan en düşük değere getirin. Bu sınama sırasında yerel yankının kapalı olduğunu unutmayın.</translation>
    </message>
    <message>
        <source>Amount of data to buffer</source>
        <translation>Arabelleğe alınacak veri miktarı</translation>
    </message>
    <message>
        <source>Output delay for incoming speech</source>
        <translation>Gelen konuşma için çıkış gecikmesi</translation>
    </message>
    <message>
        <source>This sets the amount of data to pre-buffer in the output buffer. Experiment with different values and set it to the lowest which doesn&apos;t cause rapid jitter in the sound.</source>
        <translation>Bu, çıkış arabelleğinde önceden arabelleğe alınacak veri miktarını belirler. Farklı değerler deneyin ve seste hızlı titreşime yol açmayan en düşük değeri seçin.</translation>
    </message>
    <message>
        <source>Volume tuning</source>
        <translation>Ses düzeyi ayarı</translation>
    </message>
    <message>
        <source>Tuning microphone hardware volume to optimal settings.</source>
        <translation>Mikrofon donanımının ses düzeyi en iyi ayarlara getiriliyor.</translation>
    </message>
    <message>
        <source>&lt;p&gt;Open your sound control panel and go to the recording settings. Make sure the microphone is selected as active input with maximum recording volume. If there&apos;s an option to enable a &quot;Microphone boost&quot; make sure it&apos;s checked.&lt;/p&gt;&lt;p&gt;Speak loudly, as when you are annoyed or excited. Decrease the volume in the sound control panel until the bar below stays as high as possible in the </source>
        <translation>&lt;p&gt;Ses denetim masanızı açın ve kayıt ayarlarına gidin. Mikrofonun en yüksek kayıt düzeyiyle etkin giriş olarak seçildiğinden emin olun. &quot;Mikrofon güçlendirme&quot; seçeneği varsa işaretli olduğundan emin olun.&lt;/p&gt;&lt;p&gt;Kızgın ya da heyecanlı olduğunuzdaki gibi yüksek sesle konuşun. Aşağıdaki çubuk olabildiğince yüksekte kalana kadar ses denetim masasındaki düzeyi azaltın; çubuk </translation>
    </message>
    <message>
        <source>blue and green but &lt;b&gt;not&lt;/b&gt; the red zone while you speak.&lt;/p&gt;</source>
        <translation>konuşurken mavi ve yeşil bölgede kalmalı, kırmızı bölgeye &lt;b&gt;girmemeli&lt;/b&gt;.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>striped and the empty but &lt;b&gt;not&lt;/b&gt; the crisscrossed zone while you speak.&lt;/p&gt;</source>
        <translation>konuşurken çizgili ve boş bölgede kalmalı, çapraz çizgili bölgeye &lt;b&gt;girmemeli&lt;/b&gt;.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Microphone level</source>
        <translation>Mikrofon düzeyi</translation>
    </message>
    <message>
        <source>Now talk softly, as you would when talking late at night and you don&apos;t want to disturb anyone. Adjust the slider below so that the bar moves into </source>
        <translation>Şimdi, gece geç saatte kimseyi rahatsız etmek istemediğinizde konuştuğunuz gibi yumuşak konuşun. Aşağıdaki sürgüyü, çubuk şu bölgeye girecek biçimde ayarlayın: </translation>
    </message>
    <message>
        <source>green when you talk, but stays blue while you&apos;re silent.</source>
        <translation>konuştuğunuzda yeşil; sustuğunuzda ise mavi bölgede kalsın.</translation>
    </message>
    <message>
        <source>empty zone when you talk, but stays in the striped one while you&apos;re silent.</source>
        <translation>konuştuğunuzda boş bölge; sustuğunuzda ise çizgili bölgede kalsın.</translation>
    </message>
    <message>
        <source>Maximum amplification of input sound</source>
        <translation>Giriş sesinin en fazla yükseltilmesi</translation>
    </message>
    <message>
        <source>Maximum amplification</source>
        <translation>En fazla yükseltme</translation>
    </message>
    <message>
        <source>Speech is dynamically amplified by at most this amount</source>
        <translation>Konuşma en fazla bu kadar dinamik olarak yükseltilir</translation>
    </message>
    <message>
        <source>Voice Activity Detection</source>
        <translation>Ses Etkinliği Algılama</translation>
    </message>
    <message>
        <source>Letting Palvor figure out when you&apos;re talking and when you&apos;re silent.</source>
        <translation>Ne zaman konuştuğunuzu ve ne zaman sustuğunuzu Palvor&apos;un anlamasına izin vermek.</translation>
    </message>
    <message>
        <source>This will help Palvor figure out when you are talking. The first step is selecting which data value to use.</source>
        <translation>Bu, Palvor&apos;un ne zaman konuştuğunuzu anlamasına yardım eder. İlk adım hangi veri değerinin kullanılacağını seçmektir.</translation>
    </message>
    <message>
        <source>Push To Talk:</source>
        <translation>Bas-Konuş:</translation>
    </message>
    <message>
        <source>Push to talk</source>
        <translation>Bas-konuş</translation>
    </message>
    <message>
        <source>Use the &quot;push to talk shortcut&quot; button to assign a key</source>
        <translation>Bir tuş atamak için &quot;bas-konuş kısayolu&quot; düğmesini kullanın</translation>
    </message>
    <message>
        <source>Set push to talk shortcut</source>
        <translation>Bas-konuş kısayolunu ayarla</translation>
    </message>
    <message>
        <source>This will open a shortcut edit dialog</source>
        <translation>Bu, bir kısayol düzenleme penceresi açar</translation>
    </message>
    <message>
        <source>Raw amplitude from input</source>
        <translation>Girişten gelen ham genlik</translation>
    </message>
    <message>
        <source>Signal-To-Noise ratio</source>
        <translation>Sinyal-Gürültü oranı</translation>
    </message>
    <message>
        <source>Speech detection</source>
        <translation>Konuşma algılama</translation>
    </message>
    <message>
        <source>Next you need to adjust the following slider. The first few utterances you say should end up in the </source>
        <translation>Sonra aşağıdaki sürgüyü ayarlamanız gerekiyor. Söylediğiniz ilk birkaç söz şu bölgede kalmalı: </translation>
    </message>
    <message>
        <source>green area (definitive speech). While talking, you should stay inside the yellow (might be speech) and when you&apos;re not talking, everything should be in the red (definitively not speech).</source>
        <translation>yeşil alan (kesin konuşma). Konuşurken sarı alanda (konuşma olabilir) kalmalısınız; konuşmadığınızda ise her şey kırmızı alanda (kesinlikle konuşma değil) olmalı.</translation>
    </message>
    <message>
        <source>empty area (definitive speech). While talking, you should stay inside the striped zone (might be speech) and when you&apos;re not talking, everything should be in the crisscrossed zone (definitively not speech).</source>
        <translation>boş alan (kesin konuşma). Konuşurken çizgili bölgede (konuşma olabilir) kalmalısınız; konuşmadığınızda ise her şey çapraz çizgili bölgede (kesinlikle konuşma değil) olmalı.</translation>
    </message>
    <message>
        <source>Voice activity detection level</source>
        <translation>Ses etkinliği algılama düzeyi</translation>
    </message>
    <message>
        <source>This will set the range in which Palvor will consider a signal speech. Increase value to make voice activation more sensitive.</source>
        <translation>Bu, Palvor&apos;un bir sinyali konuşma sayacağı aralığı belirler. Ses etkinleşmesini daha duyarlı yapmak için değeri artırın.</translation>
    </message>
    <message>
        <source>Quality &amp; Notifications</source>
        <translation>Kalite ve Bildirimler</translation>
    </message>
    <message>
        <source>Adjust quality and notification settings.</source>
        <translation>Kaliteyi ve bildirim ayarlarını düzenleyin.</translation>
    </message>
    <message>
        <source>Quality settings</source>
        <translation>Kalite ayarları</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Düşük</translation>
    </message>
    <message>
        <source>In this configuration Palvor will use a &lt;b&gt;low amount of bandwidth&lt;/b&gt;. This will inevitably result in high latency and poor quality. Choose this only if your connection cannot handle the other settings. (16kbit/s, 60ms per packet)</source>
        <translation>Bu yapılandırmada Palvor &lt;b&gt;az bant genişliği&lt;/b&gt; kullanır. Bu kaçınılmaz olarak yüksek gecikmeye ve düşük kaliteye yol açar. Bunu yalnızca bağlantınız diğer ayarları kaldıramıyorsa seçin. (16kbit/sn, paket başına 60ms)</translation>
    </message>
    <message>
        <source>Balanced</source>
        <translation>Dengeli</translation>
    </message>
    <message>
        <source>This is the &lt;b&gt;recommended default&lt;/b&gt; configuration. It provides a good balance between quality, latency, and bandwidth usage. (40kbit/s, 20ms per packet)</source>
        <translation>Bu &lt;b&gt;önerilen varsayılan&lt;/b&gt; yapılandırmadır. Kalite, gecikme ve bant genişliği kullanımı arasında iyi bir denge sağlar. (40kbit/sn, paket başına 20ms)</translation>
    </message>
    <message>
        <source>High</source>
        <translation>Yüksek</translation>
    </message>
    <message>
        <source>This configuration is only recommended for use in setups where bandwidth is not an issue, like a LAN. It provides the lowest latency supported by Palvor and &lt;b&gt;high quality&lt;/b&gt;. (72kbit/s, 10ms per packet)</source>
        <translation>Bu yapılandırma yalnızca yerel ağ gibi bant genişliğinin sorun olmadığı kurulumlarda önerilir. Palvor&apos;un desteklediği en düşük gecikmeyi ve &lt;b&gt;yüksek kaliteyi&lt;/b&gt; sağlar. (72kbit/sn, paket başına 10ms)</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Özel</translation>
    </message>
    <message>
        <source>You already set a customized quality configuration in Palvor. Select this setting to keep it.</source>
        <translation>Palvor&apos;da zaten özelleştirilmiş bir kalite yapılandırması ayarladınız. Onu korumak için bu ayarı seçin.</translation>
    </message>
    <message>
        <source>Notification settings</source>
        <translation>Bildirim ayarları</translation>
    </message>
    <message>
        <source>Use Text-To-Speech to read notifications and messages to you.</source>
        <translation>Bildirimleri ve mesajları size okumak için metin okumayı kullanın.</translation>
    </message>
    <message>
        <source>Disable Text-To-Speech and use sounds instead.</source>
        <translation>Metin okumayı kapat ve onun yerine sesler kullan.</translation>
    </message>
    <message>
        <source>Keep custom Text-To-Speech settings.</source>
        <translation>Özel metin okuma ayarlarını koru.</translation>
    </message>
    <message>
        <source>Positional Audio</source>
        <translation>Konumsal Ses</translation>
    </message>
    <message>
        <source>Adjusting attenuation of positional audio.</source>
        <translation>Konumsal sesin kısılmasını ayarlama.</translation>
    </message>
    <message>
        <source>Palvor supports positional audio for some games, and will position the voice of other users relative to their position in game. Depending on their position, the volume of the voice will be changed between the speakers to simulate the direction and distance the other user is at. Such positioning depends on your speaker configuration being correct in your operating system, so a test is done here.&lt;br /&gt;&lt;br /&gt;The graph below shows the position of &lt;font color=&quot;#56b4e9&quot;&gt;you&lt;/font&gt;, the &lt;font color=&quot;#d55e00&quot;&gt;speakers&lt;/font&gt; and a &lt;font color=&quot;#009e73&quot;&gt;moving sound source&lt;/font&gt; as if seen from above. You should hear the audio move between the channels. You can also use your mouse to position the &lt;font color=&quot;#009e73&quot;&gt;sound source&lt;/font&gt; manually.</source>
        <translation>Palvor bazı oyunlarda konumsal sesi destekler ve diğer kullanıcıların sesini oyundaki konumlarına göre yerleştirir. Konumlarına göre sesin düzeyi, diğer kullanıcının bulunduğu yönü ve uzaklığı taklit etmek için hoparlörler arasında değiştirilir. Bu konumlandırma, işletim sisteminizdeki hoparlör yapılandırmasının doğru olmasına bağlıdır; bu yüzden burada bir sınama yapılır.&lt;br /&gt;&lt;br /&gt;Aşağıdaki çizim &lt;font color=&quot;#56b4e9&quot;&gt;sizin&lt;/font&gt;, &lt;font color=&quot;#d55e00&quot;&gt;hoparlörlerin&lt;/font&gt; ve &lt;font color=&quot;#009e73&quot;&gt;hareket eden bir ses kaynağının&lt;/font&gt; konumunu yukarıdan bakılıyormuş gibi gösterir. Sesin kanallar arasında hareket ettiğini duymalısınız. &lt;font color=&quot;#009e73&quot;&gt;Ses kaynağını&lt;/font&gt; farenizle el ile de konumlandırabilirsiniz.</translation>
    </message>
    <message>
        <source>Use headphones</source>
        <translation>Kulaklık kullan</translation>
    </message>
    <message>
        <source>Use headphones instead of speakers</source>
        <translation>Hoparlör yerine kulaklık kullan</translation>
    </message>
    <message>
        <source>Graphical positional audio simulation view</source>
        <translation>Grafiksel konumsal ses benzetimi görünümü</translation>
    </message>
    <message>
        <source>This visually represents the positional audio that is currently being played</source>
        <translation>Bu, şu an çalınan konumsal sesi görsel olarak gösterir</translation>
    </message>
    <message>
        <source>Finished</source>
        <translation>Bitti</translation>
    </message>
    <message>
        <source>Enjoy using Palvor</source>
        <translation>Palvor&apos;un tadını çıkarın</translation>
    </message>
    <message>
        <source>Congratulations. You should now be ready to enjoy a richer sound experience with Palvor.&lt;br /&gt;&lt;br /&gt;Palvor is under continuous development, and the development team wants to focus on the features that benefit the most users. To this end, Palvor supports submitting anonymous statistics about your configuration to the developers. These statistics are essential for future development, and also make sure the features you use aren&apos;t deprecated.</source>
        <translation>Tebrikler. Artık Palvor ile daha zengin bir ses deneyiminin tadını çıkarmaya hazır olmalısınız.&lt;br /&gt;&lt;br /&gt;Palvor sürekli geliştiriliyor ve geliştirme ekibi en çok kullanıcıya yarar sağlayan özelliklere odaklanmak istiyor. Bu amaçla Palvor, yapılandırmanızla ilgili anonim istatistiklerin geliştiricilere gönderilmesini destekler. Bu istatistikler gelecekteki geliştirme için çok önemlidir ve kullandığınız özelliklerin kaldırılmamasını da sağlar.</translation>
    </message>
    <message>
        <source>Submit anonymous statistics to the Palvor project</source>
        <translation>Palvor projesine anonim istatistik gönder</translation>
    </message>
</context>
<context>
    <name>BanEditor</name>
    <message>
        <source>Ban List</source>
        <translation>Yasak Listesi</translation>
    </message>
    <message>
        <source>Palvor - Edit Bans</source>
        <translation>Palvor - Yasakları Düzenle</translation>
    </message>
    <message>
        <source>Search field</source>
        <translation>Arama alanı</translation>
    </message>
    <message>
        <source>This is the search field. Use it to find bans that have this username set in the username field.</source>
        <translation>Bu arama alanıdır. Kullanıcı adı alanında bu kullanıcı adı bulunan yasakları bulmak için kullanın.</translation>
    </message>
    <message>
        <source>Search for banned user</source>
        <translation>Yasaklı kullanıcı ara</translation>
    </message>
    <message>
        <source>Who are you looking for?</source>
        <translation>Kimi arıyorsunuz?</translation>
    </message>
    <message>
        <source>Banned users</source>
        <translation>Yasaklı kullanıcılar</translation>
    </message>
    <message>
        <source>This is a list with banned users.</source>
        <translation>Bu, yasaklı kullanıcıların listesidir.</translation>
    </message>
    <message>
        <source>List of banned users</source>
        <translation>Yasaklı kullanıcıların listesi</translation>
    </message>
    <message>
        <source>Username to ban</source>
        <translation>Yasaklanacak kullanıcı adı</translation>
    </message>
    <message>
        <source>No nickname</source>
        <translation>Takma ad yok</translation>
    </message>
    <message>
        <source>User</source>
        <translation>Kullanıcı</translation>
    </message>
    <message>
        <source>IP address</source>
        <translation>IP adresi</translation>
    </message>
    <message>
        <source>IP address to ban</source>
        <translation>Yasaklanacak IP adresi</translation>
    </message>
    <message>
        <source>No IP address</source>
        <translation>IP adresi yok</translation>
    </message>
    <message>
        <source>&amp;Address</source>
        <translation>&amp;Adres</translation>
    </message>
    <message>
        <source>Mask</source>
        <translation>Maske</translation>
    </message>
    <message>
        <source>&amp;Mask</source>
        <translation>&amp;Maske</translation>
    </message>
    <message>
        <source>Reason for the ban</source>
        <translation>Yasağın nedeni</translation>
    </message>
    <message>
        <source>Ban reason</source>
        <translation>Yasak nedeni</translation>
    </message>
    <message>
        <source>No reason</source>
        <translation>Neden yok</translation>
    </message>
    <message>
        <source>Reason</source>
        <translation>Neden</translation>
    </message>
    <message>
        <source>Ban start date/time</source>
        <translation>Yasağın başlangıç tarihi/saati</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Başlangıç</translation>
    </message>
    <message>
        <source>Ban end date</source>
        <translation>Yasağın bitiş tarihi</translation>
    </message>
    <message>
        <source>Ban end date. If you set the same date for start and end, the ban will be permanent (it will not expire).</source>
        <translation>Yasağın bitiş tarihi. Başlangıç ve bitiş için aynı tarihi ayarlarsanız yasak kalıcı olur (süresi dolmaz).</translation>
    </message>
    <message>
        <source>Ban end date/time</source>
        <translation>Yasağın bitiş tarihi/saati</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Bitiş</translation>
    </message>
    <message>
        <source>Certificate hash</source>
        <translation>Sertifika özeti</translation>
    </message>
    <message>
        <source>Certificate hash to ban</source>
        <translation>Yasaklanacak sertifika özeti</translation>
    </message>
    <message>
        <source>No certificate hash</source>
        <translation>Sertifika özeti yok</translation>
    </message>
    <message>
        <source>Hash</source>
        <translation>Özet</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Ekle</translation>
    </message>
    <message>
        <source>Use this button if you want to add a new ban.</source>
        <translation>Yeni bir yasak eklemek istiyorsanız bu düğmeyi kullanın.</translation>
    </message>
    <message>
        <source>&amp;Update</source>
        <translation>&amp;Güncelle</translation>
    </message>
    <message>
        <source>Use this button if you want to update ban information.</source>
        <translation>Yasak bilgisini güncellemek istiyorsanız bu düğmeyi kullanın.</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Kaldır</translation>
    </message>
    <message>
        <source>Use this button if you want to remove user from the ban list.</source>
        <translation>Kullanıcıyı yasak listesinden çıkarmak istiyorsanız bu düğmeyi kullanın.</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Temizle</translation>
    </message>
    <message>
        <source>Clear all fields</source>
        <translation>Tüm alanları temizle</translation>
    </message>
    <message>
        <source>This button clears all fields. Use it if you want to add a new ban.</source>
        <translation>Bu düğme tüm alanları temizler. Yeni bir yasak eklemek istiyorsanız kullanın.</translation>
    </message>
    <message>
        <source>The end date of the ban lies in the past. Choose a later end, or the start date for a ban that does not expire.</source>
        <translation>Yasağın bitiş tarihi geçmişte kalıyor. Daha sonraki bir bitiş seçin ya da süresi dolmayan bir yasak için başlangıç tarihini seçin.</translation>
    </message>
    <message numerus="yes">
        <source>Ban List - %n Ban(s)</source>
        <translation>
            <numerusform>Yasak Listesi - %n Yasak</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CertView</name>
    <message>
        <source>Name</source>
        <translation>Ad</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>E-posta</translation>
    </message>
    <message>
        <source>Issuer</source>
        <translation>Veren</translation>
    </message>
    <message>
        <source>Expiry Date</source>
        <translation>Son Kullanma Tarihi</translation>
    </message>
    <message>
        <source>Drenot User</source>
        <translation>Drenot Kullanıcısı</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(yok)</translation>
    </message>
    <message>
        <source>Self-signed</source>
        <translation>Kendinden imzalı</translation>
    </message>
</context>
<context>
    <name>CertWizard</name>
    <message>
        <source>&lt;b&gt;Certificate Expiry:&lt;/b&gt; Your certificate is about to expire. You need to renew it, or you will no longer be able to connect to servers you are registered on.</source>
        <translation>&lt;b&gt;Sertifikanın Süresi Doluyor:&lt;/b&gt; Sertifikanızın süresi dolmak üzere. Yenilemeniz gerekiyor; yoksa kayıtlı olduğunuz sunuculara artık bağlanamazsınız.</translation>
    </message>
    <message>
        <source>PKCS12 (*.p12 *.pfx *.pkcs12);;All (*)</source>
        <translation>PKCS12 (*.p12 *.pfx *.pkcs12);;Tümü (*)</translation>
    </message>
    <message>
        <source>Unable to validate email.&lt;br /&gt;Enter a valid (or blank) email to continue.</source>
        <translation>E-posta doğrulanamıyor.&lt;br /&gt;Devam etmek için geçerli (ya da boş) bir e-posta girin.</translation>
    </message>
    <message>
        <source>Unable to use this email.&lt;br /&gt;An email address may not contain commas or line breaks.</source>
        <translation>Bu e-posta kullanılamıyor.&lt;br /&gt;Bir e-posta adresi virgül ya da satır sonu içeremez.</translation>
    </message>
    <message>
        <source>There was an error generating your certificate.&lt;br /&gt;Please try again.</source>
        <translation>Sertifikanız oluşturulurken bir hata oluştu.&lt;br /&gt;Lütfen yeniden deneyin.</translation>
    </message>
    <message>
        <source>Your certificate and key could not be exported to PKCS#12 format. There might be an error in your certificate.</source>
        <translation>Sertifikanız ve anahtarınız PKCS#12 biçimine dışa aktarılamadı. Sertifikanızda bir hata olabilir.</translation>
    </message>
    <message>
        <source>The file could not be opened for writing. Please use another file.</source>
        <translation>Dosya yazmak için açılamadı. Lütfen başka bir dosya kullanın.</translation>
    </message>
    <message>
        <source>The file&apos;s permissions could not be set. No certificate and key has been written. Please use another file.</source>
        <translation>Dosyanın izinleri ayarlanamadı. Hiçbir sertifika ve anahtar yazılmadı. Lütfen başka bir dosya kullanın.</translation>
    </message>
    <message>
        <source>The file could not be written successfully. Please use another file.</source>
        <translation>Dosya başarıyla yazılamadı. Lütfen başka bir dosya kullanın.</translation>
    </message>
    <message>
        <source>The file could not be opened for reading. Please use another file.</source>
        <translation>Dosya okumak için açılamadı. Lütfen başka bir dosya kullanın.</translation>
    </message>
    <message>
        <source>The file is empty or could not be read. Please use another file.</source>
        <translation>Dosya boş ya da okunamadı. Lütfen başka bir dosya kullanın.</translation>
    </message>
    <message>
        <source>The file did not contain a valid certificate and key. Please use another file.</source>
        <translation>Dosyada geçerli bir sertifika ve anahtar yoktu. Lütfen başka bir dosya kullanın.</translation>
    </message>
    <message>
        <source>Select file to export certificate to</source>
        <translation>Sertifikanın dışa aktarılacağı dosyayı seçin</translation>
    </message>
    <message>
        <source>Select file to import certificate from</source>
        <translation>Sertifikanın içe aktarılacağı dosyayı seçin</translation>
    </message>
    <message>
        <source>Unable to import. Missing password or incompatible file type.</source>
        <translation>İçe aktarılamıyor. Parola eksik ya da dosya türü uyumsuz.</translation>
    </message>
</context>
<context>
    <name>Certificates</name>
    <message>
        <source>Certificate Management</source>
        <translation>Sertifika Yönetimi</translation>
    </message>
    <message>
        <source>Certificate Authentication</source>
        <translation>Sertifikayla Kimlik Doğrulama</translation>
    </message>
    <message>
        <source>Authenticating to servers without using passwords</source>
        <translation>Sunuculara parola kullanmadan kimlik doğrulama</translation>
    </message>
    <message>
        <source>Palvor can use certificates to authenticate with servers. Using certificates avoids passwords, meaning you don&apos;t need to disclose any password to the remote site. It also enables very easy user registration and a client side friends list independent of servers.</source>
        <translation>Palvor, sunucularda kimlik doğrulamak için sertifika kullanabilir. Sertifika kullanmak parolaları gereksiz kılar, yani uzak siteye hiçbir parola açıklamanız gerekmez. Ayrıca çok kolay kullanıcı kaydı ve sunuculardan bağımsız, istemci tarafında bir arkadaş listesi sağlar.</translation>
    </message>
    <message>
        <source>While Palvor can work without certificates, the majority of servers will expect you to have one.</source>
        <translation>Palvor sertifikasız da çalışabilse de sunucuların çoğu sizden bir sertifika bekler.</translation>
    </message>
    <message>
        <source>Creating a new certificate automatically is sufficient for most use cases. But Palvor also supports certificates representing trust in the users ownership of an email address. These certificates are issued by third parties. For more information see our </source>
        <translation>Kendiliğinden yeni bir sertifika oluşturmak çoğu kullanım için yeterlidir. Ama Palvor, kullanıcının bir e-posta adresinin sahibi olduğuna duyulan güveni temsil eden sertifikaları da destekler. Bu sertifikalar üçüncü taraflarca verilir. Daha fazla bilgi için bakın: </translation>
    </message>
    <message>
        <source>user certificate documentation</source>
        <translation>kullanıcı sertifikası belgelerimize</translation>
    </message>
    <message>
        <source>Current Certificate</source>
        <translation>Geçerli Sertifika</translation>
    </message>
    <message>
        <source>Current certificate</source>
        <translation>Geçerli sertifika</translation>
    </message>
    <message>
        <source>This is the certificate Palvor currently uses.</source>
        <translation>Bu, Palvor&apos;un şu an kullandığı sertifikadır.</translation>
    </message>
    <message>
        <source>Displays current certificate</source>
        <translation>Geçerli sertifikayı gösterir</translation>
    </message>
    <message>
        <source>Automatic certificate creation</source>
        <translation>Kendiliğinden sertifika oluşturma</translation>
    </message>
    <message>
        <source>Create a new certificate</source>
        <translation>Yeni bir sertifika oluştur</translation>
    </message>
    <message>
        <source>This will create a new certificate.</source>
        <translation>Bu, yeni bir sertifika oluşturur.</translation>
    </message>
    <message>
        <source>Import a certificate</source>
        <translation>Bir sertifikayı içe aktar</translation>
    </message>
    <message>
        <source>Import certificate from file</source>
        <translation>Sertifikayı dosyadan içe aktar</translation>
    </message>
    <message>
        <source>This will import a certificate from file.</source>
        <translation>Bu, bir sertifikayı dosyadan içe aktarır.</translation>
    </message>
    <message>
        <source>Export current certificate</source>
        <translation>Geçerli sertifikayı dışa aktar</translation>
    </message>
    <message>
        <source>Export Certificate</source>
        <translation>Sertifikayı Dışa Aktar</translation>
    </message>
    <message>
        <source>This will export a certificate to file.</source>
        <translation>Bu, bir sertifikayı dosyaya dışa aktarır.</translation>
    </message>
    <message>
        <source>Import Certificate</source>
        <translation>Sertifikayı İçe Aktar</translation>
    </message>
    <message>
        <source>PKCS #12 Certificate import</source>
        <translation>PKCS #12 sertifikasını içe aktarma</translation>
    </message>
    <message>
        <source>Palvor can import certificates stored in PKCS #12 format. This is the format used when exporting a key from Palvor, and also when exporting keys from Firefox, Internet Explorer, Opera etc.</source>
        <translation>Palvor, PKCS #12 biçiminde saklanan sertifikaları içe aktarabilir. Bu, Palvor&apos;dan bir anahtar dışa aktarılırken kullanılan biçimdir; Firefox, Internet Explorer, Opera vb. tarayıcılardan anahtar dışa aktarılırken de kullanılır.</translation>
    </message>
    <message>
        <source>If the file is password protected, you will need the password to import the certificate.</source>
        <translation>Dosya parolayla korunuyorsa sertifikayı içe aktarmak için parola gerekir.</translation>
    </message>
    <message>
        <source>Import from</source>
        <translation>İçe aktarılacak yer</translation>
    </message>
    <message>
        <source>Filename to import from</source>
        <translation>İçe aktarılacak dosya adı</translation>
    </message>
    <message>
        <source>This is the filename you wish to import a certificate from.</source>
        <translation>Bu, sertifikayı içe aktarmak istediğiniz dosya adıdır.</translation>
    </message>
    <message>
        <source>Certificate file to import</source>
        <translation>İçe aktarılacak sertifika dosyası</translation>
    </message>
    <message>
        <source>Use the &quot;open&quot; button to select a file using a dialog.</source>
        <translation>Bir pencereyle dosya seçmek için &quot;aç&quot; düğmesini kullanın.</translation>
    </message>
    <message>
        <source>Open...</source>
        <translation>Aç...</translation>
    </message>
    <message>
        <source>Select file to import from</source>
        <translation>İçe aktarılacak dosyayı seçin</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Parola</translation>
    </message>
    <message>
        <source>Password for PKCS#12 file</source>
        <translation>PKCS#12 dosyasının parolası</translation>
    </message>
    <message>
        <source>This is the password for the PKCS#12 file containing your certificate.</source>
        <translation>Bu, sertifikanızı içeren PKCS#12 dosyasının parolasıdır.</translation>
    </message>
    <message>
        <source>Certificate password</source>
        <translation>Sertifika parolası</translation>
    </message>
    <message>
        <source>Certificate Details</source>
        <translation>Sertifika Ayrıntıları</translation>
    </message>
    <message>
        <source>Certificate to import</source>
        <translation>İçe aktarılacak sertifika</translation>
    </message>
    <message>
        <source>This is the certificate you are importing.</source>
        <translation>Bu, içe aktardığınız sertifikadır.</translation>
    </message>
    <message>
        <source>Displays imported certificate</source>
        <translation>İçe aktarılan sertifikayı gösterir</translation>
    </message>
    <message>
        <source>Replace Certificate</source>
        <translation>Sertifikayı Değiştir</translation>
    </message>
    <message>
        <source>Replace existing certificate with new certificate?</source>
        <translation>Var olan sertifika yeni sertifikayla değiştirilsin mi?</translation>
    </message>
    <message>
        <source>You already have a certificate stored in Palvor, and you are about to replace it.</source>
        <translation>Palvor&apos;da saklanan bir sertifikanız zaten var ve onu değiştirmek üzeresiniz.</translation>
    </message>
    <message>
        <source>If you are upgrading to a certificate issued to you by a trusted CA and the email addresses match your current certificate, this is completely safe, and servers you connect to will automatically recognize the strong certificate for your email address.</source>
        <translation>Güvenilir bir sertifika yetkilisinin size verdiği bir sertifikaya geçiyorsanız ve e-posta adresleri geçerli sertifikanızla eşleşiyorsa bu tamamen güvenlidir; bağlandığınız sunucular e-posta adresinizin güçlü sertifikasını kendiliğinden tanır.</translation>
    </message>
    <message>
        <source>If this is not the case, you will no longer be recognized by any server you previously have authenticated with. If you haven&apos;t been registered on any server yet, this is nothing to worry about.</source>
        <translation>Durum böyle değilse, daha önce kimliğinizi doğruladığınız hiçbir sunucu sizi artık tanımaz. Henüz hiçbir sunucuya kayıtlı değilseniz bunda endişelenecek bir şey yok.</translation>
    </message>
    <message>
        <source>Are you sure you wish to replace your certificate?</source>
        <translation>Sertifikanızı değiştirmek istediğinizden emin misiniz?</translation>
    </message>
    <message>
        <source>This is the certificate Palvor currently uses. It will be replaced.</source>
        <translation>Bu, Palvor&apos;un şu an kullandığı sertifikadır. Değiştirilecek.</translation>
    </message>
    <message>
        <source>New Certificate</source>
        <translation>Yeni Sertifika</translation>
    </message>
    <message>
        <source>New certificate</source>
        <translation>Yeni sertifika</translation>
    </message>
    <message>
        <source>This is the new certificate that will replace the old one.</source>
        <translation>Bu, eskisinin yerini alacak yeni sertifikadır.</translation>
    </message>
    <message>
        <source>Displays new certificate</source>
        <translation>Yeni sertifikayı gösterir</translation>
    </message>
    <message>
        <source>Make a backup of your certificate</source>
        <translation>Sertifikanızın bir yedeğini alın</translation>
    </message>
    <message>
        <source>If you ever lose your current certificate, which will happen if your computer suffers a hardware failure or you reinstall your machine, you will no longer be able to authenticate to any server you are registered on. It is therefore &lt;b&gt;mandatory&lt;/b&gt; that you make a backup of your certificate. We strongly recommend you store this backup on removable storage, such as a USB flash drive.</source>
        <translation>Geçerli sertifikanızı kaybederseniz (bilgisayarınızda donanım arızası olursa ya da sistemi yeniden kurarsanız olur), kayıtlı olduğunuz hiçbir sunucuda artık kimliğinizi doğrulayamazsınız. Bu yüzden sertifikanızın bir yedeğini almanız &lt;b&gt;zorunludur&lt;/b&gt;. Bu yedeği USB bellek gibi çıkarılabilir bir ortamda saklamanızı önemle öneririz.</translation>
    </message>
    <message>
        <source>Note that this file will not be encrypted, and if anyone gains access to it, they will be able to impersonate you, so take good care of it.</source>
        <translation>Bu dosyanın şifrelenmeyeceğini unutmayın; biri ona erişirse sizin kimliğinize bürünebilir, bu yüzden ona iyi bakın.</translation>
    </message>
    <message>
        <source>Export to</source>
        <translation>Dışa aktarılacak yer</translation>
    </message>
    <message>
        <source>Filename to export to</source>
        <translation>Dışa aktarılacak dosya adı</translation>
    </message>
    <message>
        <source>This is the filename you wish to export a certificate to.</source>
        <translation>Bu, sertifikayı dışa aktarmak istediğiniz dosya adıdır.</translation>
    </message>
    <message>
        <source>File to export certificate to</source>
        <translation>Sertifikanın dışa aktarılacağı dosya</translation>
    </message>
    <message>
        <source>Use the &quot;save as&quot; button to select a file using a dialog.</source>
        <translation>Bir pencereyle dosya seçmek için &quot;farklı kaydet&quot; düğmesini kullanın.</translation>
    </message>
    <message>
        <source>Save As...</source>
        <translation>Farklı Kaydet...</translation>
    </message>
    <message>
        <source>This is the certificate Palvor currently uses. It will be exported.</source>
        <translation>Bu, Palvor&apos;un şu an kullandığı sertifikadır. Dışa aktarılacak.</translation>
    </message>
    <message>
        <source>Generate a new certificate for strong authentication</source>
        <translation>Güçlü kimlik doğrulama için yeni bir sertifika oluştur</translation>
    </message>
    <message>
        <source>Palvor will now generate a strong certificate for authentication to servers.</source>
        <translation>Palvor şimdi sunucularda kimlik doğrulama için güçlü bir sertifika oluşturacak.</translation>
    </message>
    <message>
        <source>If you wish, you may provide some additional information to be stored in the certificate, which will be presented to servers when you connect. If you provide a valid email address, you can upgrade to a CA issued email certificate later on, which provides strong identification.</source>
        <translation>İsterseniz sertifikada saklanacak ve bağlandığınızda sunuculara sunulacak ek bilgi verebilirsiniz. Geçerli bir e-posta adresi verirseniz daha sonra güçlü kimlik sağlayan, bir sertifika yetkilisince verilmiş e-posta sertifikasına geçebilirsiniz.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Ad</translation>
    </message>
    <message>
        <source>Your name (e.g. John Doe)</source>
        <translation>Adınız (örneğin Ayşe Yılmaz)</translation>
    </message>
    <message>
        <source>This is your name, and will be filled out in the certificate. This field is entirely optional.</source>
        <translation>Bu sizin adınızdır ve sertifikaya yazılır. Bu alan tamamen isteğe bağlıdır.</translation>
    </message>
    <message>
        <source>Your name. For example: John Doe</source>
        <translation>Adınız. Örneğin: Ayşe Yılmaz</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>E-posta</translation>
    </message>
    <message>
        <source>Your email address (e.g. %1)</source>
        <translation>E-posta adresiniz (örneğin %1)</translation>
    </message>
    <message>
        <source>This is your email address. It is strongly recommended to provide a valid email address, as this will allow you to upgrade to a strong certificate without authentication problems.</source>
        <translation>Bu sizin e-posta adresinizdir. Geçerli bir e-posta adresi vermeniz önemle önerilir; böylece kimlik doğrulama sorunu yaşamadan güçlü bir sertifikaya geçebilirsiniz.</translation>
    </message>
    <message>
        <source>Your email address. For example: %1</source>
        <translation>E-posta adresiniz. Örneğin: %1</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Bitir</translation>
    </message>
    <message>
        <source>Certificate-based authentication is ready for use</source>
        <translation>Sertifikayla kimlik doğrulama kullanıma hazır</translation>
    </message>
    <message>
        <source>Enjoy using Palvor with strong authentication.</source>
        <translation>Palvor&apos;un güçlü kimlik doğrulamayla tadını çıkarın.</translation>
    </message>
</context>
<context>
    <name>ChanACL</name>
    <message>
        <source>None</source>
        <translation>Hiçbiri</translation>
    </message>
    <message>
        <source>Write ACL</source>
        <translation>ACL Yaz</translation>
    </message>
    <message>
        <source>Traverse</source>
        <translation>Geçiş</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>Gir</translation>
    </message>
    <message>
        <source>Speak</source>
        <translation>Konuş</translation>
    </message>
    <message>
        <source>Mute/Deafen</source>
        <translation>Sustur/Sağırlaştır</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Taşı</translation>
    </message>
    <message>
        <source>Make channel</source>
        <translation>Kanal yap</translation>
    </message>
    <message>
        <source>Link channel</source>
        <translation>Kanalı bağla</translation>
    </message>
    <message>
        <source>Whisper</source>
        <translation>Fısıltı</translation>
    </message>
    <message>
        <source>Text message</source>
        <translation>Metin mesajı</translation>
    </message>
    <message>
        <source>Make temporary</source>
        <translation>Geçici yap</translation>
    </message>
    <message>
        <source>Listen</source>
        <translation>Dinle</translation>
    </message>
    <message>
        <source>Kick</source>
        <translation>At</translation>
    </message>
    <message>
        <source>Ban</source>
        <translation>Yasakla</translation>
    </message>
    <message>
        <source>Register User</source>
        <translation>Kullanıcıyı Kaydet</translation>
    </message>
    <message>
        <source>Register Self</source>
        <translation>Kendini Kaydet</translation>
    </message>
    <message>
        <source>Reset User Content</source>
        <translation>Kullanıcı İçeriğini Sıfırla</translation>
    </message>
    <message>
        <source>This represents no privileges.</source>
        <translation>Bu, hiçbir yetki olmadığını belirtir.</translation>
    </message>
    <message>
        <source>This represents total access to the channel, including the ability to change group and ACL information. This privilege implies all other privileges.</source>
        <translation>Bu, grup ve ACL bilgisini değiştirme yeteneği dahil kanala tam erişimi belirtir. Bu yetki diğer tüm yetkileri de kapsar.</translation>
    </message>
    <message>
        <source>This represents the permission to traverse the channel. If a user is denied this privilege, he will be unable to access this channel and any sub-channels in any way, regardless of other permissions in the sub-channels.</source>
        <translation>Bu, kanaldan geçme iznini belirtir. Bir kullanıcıya bu yetki verilmezse, alt kanallardaki diğer izinlerden bağımsız olarak bu kanala ve hiçbir alt kanalına hiçbir biçimde erişemez.</translation>
    </message>
    <message>
        <source>This represents the permission to join the channel. If you have a hierarchical channel structure, you might want to give everyone Traverse, but restrict Enter in the root of your hierarchy.</source>
        <translation>Bu, kanala katılma iznini belirtir. Sıradüzenli bir kanal yapınız varsa herkese Geçiş izni verip sıradüzeninizin kökünde Girme iznini kısıtlamak isteyebilirsiniz.</translation>
    </message>
    <message>
        <source>This represents the permission to speak in a channel. Users without this privilege will be suppressed by the server (seen as muted), and will be unable to speak until they are unmuted by someone with the appropriate privileges.</source>
        <translation>Bu, bir kanalda konuşma iznini belirtir. Bu yetkisi olmayan kullanıcılar sunucu tarafından bastırılır (susturulmuş görünür) ve uygun yetkiye sahip biri susturmalarını kaldırana kadar konuşamaz.</translation>
    </message>
    <message>
        <source>This represents the permission to mute and deafen other users. Once muted, a user will stay muted until he is unmuted by another privileged user or reconnects to the server.</source>
        <translation>Bu, diğer kullanıcıları susturma ve sağırlaştırma iznini belirtir. Susturulan bir kullanıcı, yetkili başka bir kullanıcı susturmasını kaldırana ya da sunucuya yeniden bağlanana kadar susturulmuş kalır.</translation>
    </message>
    <message>
        <source>This represents the permission to move a user to another channel or kick him from the server. To actually move the user, either the moving user must have Move privileges in the destination channel, or the user must normally be allowed to enter the channel. Users with this privilege can move users into channels the target user normally wouldn&apos;t have permission to enter.</source>
        <translation>Bu, bir kullanıcıyı başka bir kanala taşıma ya da sunucudan atma iznini belirtir. Kullanıcıyı gerçekten taşımak için ya taşıyan kullanıcının hedef kanalda Taşıma yetkisi olmalı ya da kullanıcının kanala normalde girmesine izin verilmeli. Bu yetkiye sahip kullanıcılar, kullanıcıları hedef kullanıcının normalde girmeye izni olmayacağı kanallara taşıyabilir.</translation>
    </message>
    <message>
        <source>This represents the permission to make sub-channels. The user making the sub-channel will be added to the admin group of the sub-channel.</source>
        <translation>Bu, alt kanal oluşturma iznini belirtir. Alt kanalı oluşturan kullanıcı alt kanalın yönetici grubuna eklenir.</translation>
    </message>
    <message>
        <source>This represents the permission to link channels. Users in linked channels hear each other, as long as the speaking user has the &lt;i&gt;speak&lt;/i&gt; privilege in the channel of the listener. You need the link privilege in both channels to create a link, but just in either channel to remove it.</source>
        <translation>Bu, kanalları bağlama iznini belirtir. Bağlı kanallardaki kullanıcılar, konuşan kullanıcının dinleyicinin kanalında &lt;i&gt;konuşma&lt;/i&gt; yetkisi olduğu sürece birbirini duyar. Bir bağlantı oluşturmak için iki kanalda da bağlama yetkiniz olmalı, kaldırmak içinse birinde olması yeterlidir.</translation>
    </message>
    <message>
        <source>This represents the permission to whisper to this channel from the outside. This works exactly like the &lt;i&gt;speak&lt;/i&gt; privilege, but applies to packets spoken with the Whisper key held down. This may be used to broadcast to a hierarchy of channels without linking.</source>
        <translation>Bu, dışarıdan bu kanala fısıldama iznini belirtir. Tam olarak &lt;i&gt;konuşma&lt;/i&gt; yetkisi gibi çalışır, ama Fısıldama tuşu basılıyken konuşulan paketlere uygulanır. Bu, bağlamadan bir kanal sıradüzenine yayın yapmak için kullanılabilir.</translation>
    </message>
    <message>
        <source>This represents the permission to write text messages to other users in this channel.</source>
        <translation>Bu, bu kanaldaki diğer kullanıcılara metin mesajı yazma iznini belirtir.</translation>
    </message>
    <message>
        <source>This represents the permission to make a temporary subchannel. The user making the sub-channel will be added to the admin group of the sub-channel. Temporary channels are not stored and disappear when the last user leaves.</source>
        <translation>Bu, geçici bir alt kanal oluşturma iznini belirtir. Alt kanalı oluşturan kullanıcı alt kanalın yönetici grubuna eklenir. Geçici kanallar saklanmaz ve son kullanıcı ayrılınca kaybolur.</translation>
    </message>
    <message>
        <source>This represents the permission to use the listen-feature allowing to listen to a channel without being in it.</source>
        <translation>Bu, bir kanalda bulunmadan onu dinlemeye yarayan dinleme özelliğini kullanma iznini belirtir.</translation>
    </message>
    <message>
        <source>This represents the permission to forcibly remove users from the server.</source>
        <translation>Bu, kullanıcıları sunucudan zorla çıkarma iznini belirtir.</translation>
    </message>
    <message>
        <source>This represents the permission to permanently remove users from the server.</source>
        <translation>Bu, kullanıcıları sunucudan kalıcı olarak çıkarma iznini belirtir.</translation>
    </message>
    <message>
        <source>This represents the permission to register and unregister users on the server.</source>
        <translation>Bu, sunucuda kullanıcı kaydetme ve kayıt silme iznini belirtir.</translation>
    </message>
    <message>
        <source>This represents the permission to register oneself on the server.</source>
        <translation>Bu, kişinin kendini sunucuya kaydetme iznini belirtir.</translation>
    </message>
    <message>
        <source>This represents the permission to reset the comment or avatar of a user.</source>
        <translation>Bu, bir kullanıcının yorumunu ya da avatarını sıfırlama iznini belirtir.</translation>
    </message>
</context>
<context>
    <name>ChatbarTextEdit</name>
    <message>
        <source>&lt;center&gt;Type chat message here&lt;/center&gt;</source>
        <translation>&lt;center&gt;Sohbet mesajını buraya yazın&lt;/center&gt;</translation>
    </message>
    <message>
        <source>Paste and &amp;Send</source>
        <translation>Yapıştır ve &amp;Gönder</translation>
    </message>
    <message>
        <source>This server does not allow sending images.</source>
        <translation>Bu sunucu resim göndermeye izin vermiyor.</translation>
    </message>
    <message>
        <source>Unable to send image: too large.</source>
        <translation>Resim gönderilemiyor: çok büyük.</translation>
    </message>
    <message>
        <source>Unable to send image %1: too large.</source>
        <translation>%1 resmi gönderilemiyor: çok büyük.</translation>
    </message>
</context>
<context>
    <name>ClientUser</name>
    <message>
        <source>Friend</source>
        <translation>Arkadaş</translation>
    </message>
    <message>
        <source>Authenticated</source>
        <translation>Doğrulandı</translation>
    </message>
    <message>
        <source>Priority speaker</source>
        <translation>Öncelikli konuşmacı</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Kayıt</translation>
    </message>
    <message>
        <source>Muted (server)</source>
        <translation>Susturuldu (sunucu)</translation>
    </message>
    <message>
        <source>Deafened (server)</source>
        <translation>Sağırlaştırıldı (sunucu)</translation>
    </message>
    <message>
        <source>Local Ignore (Text messages)</source>
        <translation>Yerel Yok Sayma (Metin mesajları)</translation>
    </message>
    <message>
        <source>Local Ignore (Text-To-Speech)</source>
        <translation>Yerel Yok Sayma (Metin okuma)</translation>
    </message>
    <message>
        <source>Local Mute</source>
        <translation>Yerel Susturma</translation>
    </message>
    <message>
        <source>Muted (self)</source>
        <translation>Susturuldu (kendisi)</translation>
    </message>
    <message>
        <source>Deafened (self)</source>
        <translation>Sağırlaştırıldı (kendisi)</translation>
    </message>
</context>
<context>
    <name>ConfigDialog</name>
    <message>
        <source>Accept changes</source>
        <translation>Değişiklikleri kabul et</translation>
    </message>
    <message>
        <source>This button will accept current settings and return to the application.&lt;br /&gt;The settings will be stored to disk when you leave the application.</source>
        <translation>Bu düğme geçerli ayarları kabul eder ve uygulamaya döner.&lt;br /&gt;Ayarlar uygulamadan çıktığınızda diske kaydedilir.</translation>
    </message>
    <message>
        <source>Reject changes</source>
        <translation>Değişiklikleri reddet</translation>
    </message>
    <message>
        <source>This button will reject all changes and return to the application.&lt;br /&gt;The settings will be reset to the previous positions.</source>
        <translation>Bu düğme tüm değişiklikleri reddeder ve uygulamaya döner.&lt;br /&gt;Ayarlar önceki durumlarına sıfırlanır.</translation>
    </message>
    <message>
        <source>Apply changes</source>
        <translation>Değişiklikleri uygula</translation>
    </message>
    <message>
        <source>This button will immediately apply all changes.</source>
        <translation>Bu düğme tüm değişiklikleri hemen uygular.</translation>
    </message>
    <message>
        <source>Undo changes for current page</source>
        <translation>Geçerli sayfadaki değişiklikleri geri al</translation>
    </message>
    <message>
        <source>This button will revert any changes done on the current page to the most recent applied settings.</source>
        <translation>Bu düğme geçerli sayfada yapılan tüm değişiklikleri en son uygulanan ayarlara geri alır.</translation>
    </message>
    <message>
        <source>Restore defaults for current page</source>
        <translation>Geçerli sayfanın varsayılanlarını geri yükle</translation>
    </message>
    <message>
        <source>This button will restore the defaults for the settings on the current page. Other pages will not be changed.&lt;br /&gt;To restore all settings to their defaults, you can press the &quot;Defaults (All)&quot; button.</source>
        <translation>Bu düğme geçerli sayfadaki ayarların varsayılanlarını geri yükler. Diğer sayfalar değişmez.&lt;br /&gt;Tüm ayarları varsayılanlarına döndürmek için &quot;Varsayılanlar (Tümü)&quot; düğmesine basabilirsiniz.</translation>
    </message>
    <message>
        <source>Defaults (All)</source>
        <translation>Varsayılanlar (Tümü)</translation>
    </message>
    <message>
        <source>Restore all defaults</source>
        <translation>Tüm varsayılanları geri yükle</translation>
    </message>
    <message>
        <source>This button will restore the defaults for all settings.</source>
        <translation>Bu düğme tüm ayarların varsayılanlarını geri yükler.</translation>
    </message>
    <message>
        <source>Palvor Configuration</source>
        <translation>Palvor Yapılandırması</translation>
    </message>
    <message>
        <source>Configuration categories</source>
        <translation>Yapılandırma kategorileri</translation>
    </message>
</context>
<context>
    <name>ConnectDialog</name>
    <message>
        <source>Show All</source>
        <translation>Tümünü Göster</translation>
    </message>
    <message>
        <source>Show Populated</source>
        <translation>Dolu Olanları Göster</translation>
    </message>
    <message>
        <source>Show Reachable</source>
        <translation>Ulaşılabilenleri Göster</translation>
    </message>
    <message>
        <source>Remove from Favorites</source>
        <translation>Sık Kullanılanlardan Çıkar</translation>
    </message>
    <message>
        <source>&amp;Edit...</source>
        <translation>&amp;Düzenle...</translation>
    </message>
    <message>
        <source>&amp;Add New...</source>
        <translation>&amp;Yeni Ekle...</translation>
    </message>
    <message>
        <source>Add custom server</source>
        <translation>Özel sunucu ekle</translation>
    </message>
    <message>
        <source>Add to &amp;Favorites</source>
        <translation>&amp;Sık Kullanılanlara Ekle</translation>
    </message>
    <message>
        <source>Open &amp;Webpage</source>
        <translation>&amp;Web Sayfasını Aç</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopyala</translation>
    </message>
    <message>
        <source>Copy favorite link to clipboard</source>
        <translation>Sık kullanılan bağlantısını panoya kopyala</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Yapıştır</translation>
    </message>
    <message>
        <source>Paste favorite from clipboard</source>
        <translation>Sık kullanılanı panodan yapıştır</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Tümü</translation>
    </message>
    <message>
        <source>Africa</source>
        <translation>Afrika</translation>
    </message>
    <message>
        <source>Asia</source>
        <translation>Asya</translation>
    </message>
    <message>
        <source>Europe</source>
        <translation>Avrupa</translation>
    </message>
    <message>
        <source>North America</source>
        <translation>Kuzey Amerika</translation>
    </message>
    <message>
        <source>Oceania</source>
        <translation>Okyanusya</translation>
    </message>
    <message>
        <source>South America</source>
        <translation>Güney Amerika</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Bilinmiyor</translation>
    </message>
    <message>
        <source>Adding host %1</source>
        <translation>%1 ana makinesi ekleniyor</translation>
    </message>
    <message>
        <source>Enter username</source>
        <translation>Kullanıcı adı girin</translation>
    </message>
</context>
<context>
    <name>ConnectDialogEdit</name>
    <message>
        <source>Internet address of the server.</source>
        <translation>Sunucunun internet adresi.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Address&lt;/b&gt;&lt;br/&gt;
Internet address of the server. This can be a normal hostname, an IPv4/IPv6 address or a Bonjour service identifier. Bonjour service identifiers have to be prefixed with a &apos;@&apos; to be recognized by Palvor.</source>
        <translation>&lt;b&gt;Adres&lt;/b&gt;&lt;br/&gt;
Sunucunun internet adresi. Bu normal bir ana makine adı, bir IPv4/IPv6 adresi ya da bir Bonjour hizmet tanımlayıcısı olabilir. Bonjour hizmet tanımlayıcılarının Palvor tarafından tanınması için başlarına &apos;@&apos; konmalıdır.</translation>
    </message>
    <message>
        <source>Server IP address</source>
        <translation>Sunucu IP adresi</translation>
    </message>
    <message>
        <source>Port on which the server is listening</source>
        <translation>Sunucunun dinlediği bağlantı noktası</translation>
    </message>
    <message>
        <source>&lt;b&gt;Port&lt;/b&gt;&lt;br/&gt;
Port on which the server is listening. If the server is identified by a Bonjour service identifier this field will be ignored.</source>
        <translation>&lt;b&gt;Bağlantı noktası&lt;/b&gt;&lt;br/&gt;
Sunucunun dinlediği bağlantı noktası. Sunucu bir Bonjour hizmet tanımlayıcısıyla belirtilmişse bu alan yok sayılır.</translation>
    </message>
    <message>
        <source>Server port</source>
        <translation>Sunucu bağlantı noktası</translation>
    </message>
    <message>
        <source>Username to send to the server</source>
        <translation>Sunucuya gönderilecek kullanıcı adı</translation>
    </message>
    <message>
        <source>&lt;b&gt;Username&lt;/b&gt;&lt;br/&gt;
Username to send to the server. Be aware that the server can impose restrictions on how a username might look like. Also your username could already be taken by another user.</source>
        <translation>&lt;b&gt;Kullanıcı adı&lt;/b&gt;&lt;br/&gt;
Sunucuya gönderilecek kullanıcı adı. Sunucunun bir kullanıcı adının nasıl görünebileceğine kısıtlamalar koyabileceğini unutmayın. Ayrıca kullanıcı adınızı başka bir kullanıcı zaten almış olabilir.</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Kullanıcı adı</translation>
    </message>
    <message>
        <source>Your username</source>
        <translation>Kullanıcı adınız</translation>
    </message>
    <message>
        <source>Password to send to the server</source>
        <translation>Sunucuya gönderilecek parola</translation>
    </message>
    <message>
        <source>&lt;b&gt;Password&lt;/b&gt;&lt;br/&gt;
Password to be sent to the server on connect. This password is needed when connecting as &lt;i&gt;SuperUser&lt;/i&gt; or to a server using password authentication. If not entered here the password will be queried on connect.</source>
        <translation>&lt;b&gt;Parola&lt;/b&gt;&lt;br/&gt;
Bağlanırken sunucuya gönderilecek parola. Bu parola &lt;i&gt;SuperUser&lt;/i&gt; olarak ya da parolayla kimlik doğrulayan bir sunucuya bağlanırken gerekir. Buraya girilmezse parola bağlanırken sorulur.</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Parola</translation>
    </message>
    <message>
        <source>Your password</source>
        <translation>Parolanız</translation>
    </message>
    <message>
        <source>Name of the server</source>
        <translation>Sunucunun adı</translation>
    </message>
    <message>
        <source>&lt;b&gt;Label&lt;/b&gt;&lt;br/&gt;
Label of the server. This is what the server will be named like in your server list and can be chosen freely.</source>
        <translation>&lt;b&gt;Etiket&lt;/b&gt;&lt;br/&gt;
Sunucunun etiketi. Sunucu, sunucu listenizde bu adla görünür; etiket özgürce seçilebilir.</translation>
    </message>
    <message>
        <source>Label for server</source>
        <translation>Sunucu için etiket</translation>
    </message>
    <message>
        <source>Local server label</source>
        <translation>Yerel sunucu etiketi</translation>
    </message>
    <message>
        <source>A&amp;ddress</source>
        <translation>A&amp;dres</translation>
    </message>
    <message>
        <source>&amp;Port</source>
        <translation>&amp;Bağlantı noktası</translation>
    </message>
    <message>
        <source>&amp;Username</source>
        <translation>&amp;Kullanıcı adı</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>Etiket</translation>
    </message>
</context>
<context>
    <name>Connection</name>
    <message>
        <source>The server sent a message larger than %1 bytes</source>
        <translation>Sunucu %1 bayttan büyük bir mesaj gönderdi</translation>
    </message>
</context>
<context>
    <name>CredentialStore</name>
    <message>
        <source>No credential store is available on this desktop, so passwords are not saved.</source>
        <translation>Bu masaüstünde kimlik bilgisi deposu yok, bu yüzden parolalar kaydedilmez.</translation>
    </message>
</context>
<context>
    <name>Database</name>
    <message>
        <source>The database file &apos;%1&apos; set in the configuration file does not exist. Do you want to create a new database file at this location?</source>
        <translation>Yapılandırma dosyasında belirtilen &apos;%1&apos; veritabanı dosyası yok. Bu konumda yeni bir veritabanı dosyası oluşturmak istiyor musunuz?</translation>
    </message>
    <message>
        <source>Palvor failed to initialize a database in any of the possible locations.</source>
        <translation>Palvor olası konumların hiçbirinde bir veritabanı oluşturamadı.</translation>
    </message>
    <message>
        <source>The database &apos;%1&apos; is read-only. Palvor cannot store server settings (i.e. SSL certificates) until you fix this problem.</source>
        <translation>&apos;%1&apos; veritabanı salt okunur. Bu sorunu düzeltene kadar Palvor sunucu ayarlarını (örneğin SSL sertifikalarını) saklayamaz.</translation>
    </message>
    <message>
        <source>The database %1 cannot store changes (%2). Accepted certificates and other choices are kept until the program ends.</source>
        <translation>%1 veritabanı değişiklikleri saklayamıyor (%2). Kabul edilen sertifikalar ve diğer seçimler program kapanana kadar tutulur.</translation>
    </message>
</context>
<context>
    <name>DeveloperConsole</name>
    <message>
        <source>Developer Console</source>
        <translation>Geliştirici Konsolu</translation>
    </message>
</context>
<context>
    <name>DockTitleBar</name>
    <message>
        <source>Drag here</source>
        <translation>Buraya sürükleyin</translation>
    </message>
</context>
<context>
    <name>GlobalShortcut</name>
    <message>
        <source>Whisper/Shout</source>
        <translation>Fısıltı/Bağırma</translation>
    </message>
    <message>
        <source>Toggle TalkingUI</source>
        <comment>Global shortcut</comment>
        <translation>Konuşanlar Penceresini Aç/Kapat</translation>
    </message>
    <message>
        <source>Connect to a server</source>
        <translation>Bir sunucuya bağlan</translation>
    </message>
    <message>
        <source>This will open the server connection dialog</source>
        <translation>Bu, sunucu bağlantı penceresini açar</translation>
    </message>
    <message>
        <source>Disconnect from server</source>
        <translation>Sunucuyla bağlantıyı kes</translation>
    </message>
    <message>
        <source>This will disconnect you from the server</source>
        <translation>Bu, sunucuyla bağlantınızı keser</translation>
    </message>
    <message>
        <source>Open server information</source>
        <translation>Sunucu bilgisini aç</translation>
    </message>
    <message>
        <source>This will show information about the server connection</source>
        <translation>Bu, sunucu bağlantısıyla ilgili bilgi gösterir</translation>
    </message>
    <message>
        <source>Open server tokens</source>
        <translation>Sunucu belirteçlerini aç</translation>
    </message>
    <message>
        <source>This will open the server tokens dialog</source>
        <translation>Bu, sunucu belirteçleri penceresini açar</translation>
    </message>
    <message>
        <source>Open server user list</source>
        <translation>Sunucu kullanıcı listesini aç</translation>
    </message>
    <message>
        <source>This will open the server user list dialog</source>
        <translation>Bu, sunucu kullanıcı listesi penceresini açar</translation>
    </message>
    <message>
        <source>Open server ban list</source>
        <translation>Sunucu yasak listesini aç</translation>
    </message>
    <message>
        <source>This will open the server ban list dialog</source>
        <translation>Bu, sunucu yasak listesi penceresini açar</translation>
    </message>
    <message>
        <source>Toggle priority speaker</source>
        <translation>Öncelikli konuşmacıyı aç/kapat</translation>
    </message>
    <message>
        <source>This will enable/disable the priority speaker</source>
        <translation>Bu, öncelikli konuşmacıyı açar/kapatır</translation>
    </message>
    <message>
        <source>Open recording dialog</source>
        <translation>Kayıt penceresini aç</translation>
    </message>
    <message>
        <source>This will open the recording dialog</source>
        <translation>Bu, kayıt penceresini açar</translation>
    </message>
    <message>
        <source>Change comment</source>
        <translation>Yorumu değiştir</translation>
    </message>
    <message>
        <source>This will open the change comment dialog</source>
        <translation>Bu, yorum değiştirme penceresini açar</translation>
    </message>
    <message>
        <source>Change avatar</source>
        <translation>Avatarı değiştir</translation>
    </message>
    <message>
        <source>This will open your file explorer to change your avatar image on this server</source>
        <translation>Bu, bu sunucudaki avatar resminizi değiştirmek için dosya gezgininizi açar</translation>
    </message>
    <message>
        <source>Remove avatar</source>
        <translation>Avatarı kaldır</translation>
    </message>
    <message>
        <source>This will reset your avatar on the server</source>
        <translation>Bu, sunucudaki avatarınızı sıfırlar</translation>
    </message>
    <message>
        <source>Register on the server</source>
        <translation>Sunucuya kaydol</translation>
    </message>
    <message>
        <source>This will register you on the server</source>
        <translation>Bu, sizi sunucuya kaydeder</translation>
    </message>
    <message>
        <source>Audio statistics</source>
        <translation>Ses istatistikleri</translation>
    </message>
    <message>
        <source>This will open the audio statistics dialog</source>
        <translation>Bu, ses istatistikleri penceresini açar</translation>
    </message>
    <message>
        <source>Open settings</source>
        <translation>Ayarları aç</translation>
    </message>
    <message>
        <source>This will open the settings dialog</source>
        <translation>Bu, ayarlar penceresini açar</translation>
    </message>
    <message>
        <source>Start audio wizard</source>
        <translation>Ses sihirbazını başlat</translation>
    </message>
    <message>
        <source>This will open the audio wizard dialog</source>
        <translation>Bu, ses sihirbazı penceresini açar</translation>
    </message>
    <message>
        <source>Start certificate wizard</source>
        <translation>Sertifika sihirbazını başlat</translation>
    </message>
    <message>
        <source>This will open the certificate wizard dialog</source>
        <translation>Bu, sertifika sihirbazı penceresini açar</translation>
    </message>
    <message>
        <source>Toggle text to speech</source>
        <translation>Metin okumayı aç/kapat</translation>
    </message>
    <message>
        <source>This will enable/disable the text to speech</source>
        <translation>Bu, metin okumayı açar/kapatır</translation>
    </message>
    <message>
        <source>Open about dialog</source>
        <translation>Hakkında penceresini aç</translation>
    </message>
    <message>
        <source>This will open the about dialog</source>
        <translation>Bu, hakkında penceresini açar</translation>
    </message>
    <message>
        <source>Open about Qt dialog</source>
        <translation>Qt hakkında penceresini aç</translation>
    </message>
    <message>
        <source>This will open the about Qt dialog</source>
        <translation>Bu, Qt hakkında penceresini açar</translation>
    </message>
    <message>
        <source>Check for update</source>
        <translation>Güncellemeyi denetle</translation>
    </message>
    <message>
        <source>This will check if palvor is up to date</source>
        <translation>Bu, Palvor&apos;un güncel olup olmadığını denetler</translation>
    </message>
</context>
<context>
    <name>GlobalShortcutButtons</name>
    <message>
        <source>Edit shortcut</source>
        <translation>Kısayolu düzenle</translation>
    </message>
    <message>
        <source>List of shortcuts</source>
        <translation>Kısayolların listesi</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Ekle</translation>
    </message>
    <message>
        <source>Start capture process</source>
        <translation>Yakalamayı başlat</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Starts the capture process: all buttons you press will be added to the tree.&lt;/p&gt;&lt;p&gt;Once all buttons are released, the capture process stops automatically.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Yakalamayı başlatır: bastığınız tüm düğmeler ağaca eklenir.&lt;/p&gt;&lt;p&gt;Tüm düğmeler bırakılınca yakalama kendiliğinden durur.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Toggling this button will make the application listen for a shortcut. Once the shortcut is entered, the application stops listening for a shortcut. Multiple shortcuts can be assigned to the current action. Navigate to the shortcut list above to review the shortcuts currently assigned to the current action.</source>
        <translation>Bu düğmeyi açmak uygulamanın bir kısayol beklemesini sağlar. Kısayol girilince uygulama kısayol beklemeyi bırakır. Geçerli eyleme birden çok kısayol atanabilir. Geçerli eyleme şu an atanmış kısayolları görmek için yukarıdaki kısayol listesine gidin.</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Kaldır</translation>
    </message>
    <message>
        <source>Remove the currently selected items</source>
        <translation>Şu an seçili öğeleri kaldır</translation>
    </message>
    <message>
        <source>This button will remove the selected shortcut for the current action. Note that you will have to select a shortcut from the list above first before this button has any effect.</source>
        <translation>Bu düğme geçerli eylem için seçili kısayolu kaldırır. Bu düğmenin bir etkisi olması için önce yukarıdaki listeden bir kısayol seçmeniz gerektiğini unutmayın.</translation>
    </message>
</context>
<context>
    <name>GlobalShortcutConfig</name>
    <message>
        <source>Shortcut action</source>
        <translation>Kısayol eylemi</translation>
    </message>
    <message>
        <source>Shortcut data</source>
        <translation>Kısayol verisi</translation>
    </message>
    <message>
        <source>Shortcut input combinations</source>
        <translation>Kısayol giriş birleşimleri</translation>
    </message>
    <message>
        <source>Shortcuts</source>
        <translation>Kısayollar</translation>
    </message>
    <message>
        <source>Unassigned</source>
        <translation>Atanmamış</translation>
    </message>
    <message>
        <source>checked</source>
        <translation>işaretli</translation>
    </message>
    <message>
        <source>unchecked</source>
        <translation>işaretsiz</translation>
    </message>
</context>
<context>
    <name>GlobalShortcutEngine</name>
    <message>
        <source>Unknown</source>
        <translation>Bilinmiyor</translation>
    </message>
</context>
<context>
    <name>GlobalShortcutWin</name>
    <message>
        <source>Keyboard</source>
        <translation>Klavye</translation>
    </message>
    <message>
        <source>Mouse</source>
        <translation>Fare</translation>
    </message>
</context>
<context>
    <name>LCD</name>
    <message>
        <source>Not connected</source>
        <translation>Bağlı değil</translation>
    </message>
</context>
<context>
    <name>LCDConfig</name>
    <message>
        <source>Enable this device</source>
        <translation>Bu aygıtı etkinleştir</translation>
    </message>
    <message>
        <source>LCD</source>
        <translation>LCD</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>Aygıtlar</translation>
    </message>
    <message>
        <source>&lt;p&gt;The LCD devices found on this computer, each with its name, its size and whether Palvor draws on it.&lt;/p&gt;&lt;p&gt;The size is counted in pixels for a graphic LCD and in characters for a character LCD.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Bu bilgisayarda bulunan LCD aygıtları; her birinin adı, boyutu ve Palvor&apos;un üzerine çizip çizmediği.&lt;/p&gt;&lt;p&gt;Boyut, grafik LCD için piksel, karakter LCD için karakter olarak sayılır.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Ad</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Boyut</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Etkin</translation>
    </message>
    <message>
        <source>Views</source>
        <translation>Görünümler</translation>
    </message>
    <message>
        <source>Minimum Column Width</source>
        <translation>En Küçük Sütun Genişliği</translation>
    </message>
    <message>
        <source>Minimum column width</source>
        <translation>En küçük sütun genişliği</translation>
    </message>
    <message>
        <source>&lt;p&gt;When many people speak at once, the user view is split into columns. A larger minimum width shows fewer users, each with more of the name.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Birçok kişi aynı anda konuştuğunda kullanıcı görünümü sütunlara bölünür. Daha büyük bir en küçük genişlik daha az kullanıcı, her biri için adın daha çoğunu gösterir.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Splitter Width</source>
        <translation>Ayırıcı Genişliği</translation>
    </message>
    <message>
        <source>Splitter width</source>
        <translation>Ayırıcı genişliği</translation>
    </message>
    <message>
        <source>This setting decides the width of column splitter.</source>
        <translation>Bu ayar, sütun ayırıcısının genişliğini belirler.</translation>
    </message>
</context>
<context>
    <name>Log</name>
    <message>
        <source>[embedded content]</source>
        <translation>[gömülü içerik]</translation>
    </message>
    <message>
        <source>[Date changed to %1]
</source>
        <translation>[Tarih %1 olarak değişti]
</translation>
    </message>
    <message>
        <source>the server</source>
        <translation>sunucu</translation>
    </message>
    <message>
        <source>[[ Text object too large to display ]]</source>
        <translation>[[ Metin nesnesi gösterilemeyecek kadar büyük ]]</translation>
    </message>
    <message>
        <source>[[ Invalid size ]]</source>
        <translation>[[ Geçersiz boyut ]]</translation>
    </message>
    <message>
        <source>link to %1</source>
        <translation>%1 bağlantısı</translation>
    </message>
    <message>
        <source>FTP link to %1</source>
        <translation>%1 için FTP bağlantısı</translation>
    </message>
    <message>
        <source>player link</source>
        <translation>oyuncu bağlantısı</translation>
    </message>
    <message>
        <source>channel link</source>
        <translation>kanal bağlantısı</translation>
    </message>
    <message>
        <source>%1 link</source>
        <translation>%1 bağlantısı</translation>
    </message>
    <message>
        <source>Debug</source>
        <translation>Hata ayıklama</translation>
    </message>
    <message>
        <source>Critical</source>
        <translation>Kritik</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Uyarı</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Bilgi</translation>
    </message>
    <message>
        <source>Server connected</source>
        <translation>Sunucuya bağlanıldı</translation>
    </message>
    <message>
        <source>Server disconnected</source>
        <translation>Sunucuyla bağlantı kesildi</translation>
    </message>
    <message>
        <source>User joined server</source>
        <translation>Kullanıcı sunucuya katıldı</translation>
    </message>
    <message>
        <source>User left server</source>
        <translation>Kullanıcı sunucudan ayrıldı</translation>
    </message>
    <message>
        <source>User recording state changed</source>
        <translation>Kullanıcının kayıt durumu değişti</translation>
    </message>
    <message>
        <source>User kicked (you or by you)</source>
        <translation>Kullanıcı atıldı (siz ya da sizin tarafınızdan)</translation>
    </message>
    <message>
        <source>User kicked</source>
        <translation>Kullanıcı atıldı</translation>
    </message>
    <message>
        <source>You self-muted</source>
        <translation>Kendinizi susturdunuz</translation>
    </message>
    <message>
        <source>Other self-muted/deafened</source>
        <translation>Başkası kendini susturdu/sağırlaştırdı</translation>
    </message>
    <message>
        <source>User muted (you)</source>
        <translation>Kullanıcı susturuldu (siz)</translation>
    </message>
    <message>
        <source>User muted (by you)</source>
        <translation>Kullanıcı susturuldu (sizin tarafınızdan)</translation>
    </message>
    <message>
        <source>User muted (other)</source>
        <translation>Kullanıcı susturuldu (başkası)</translation>
    </message>
    <message>
        <source>User joined channel</source>
        <translation>Kullanıcı kanala katıldı</translation>
    </message>
    <message>
        <source>User left channel</source>
        <translation>Kullanıcı kanaldan ayrıldı</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>İzin reddedildi</translation>
    </message>
    <message>
        <source>Text message</source>
        <translation>Metin mesajı</translation>
    </message>
    <message>
        <source>You self-unmuted</source>
        <translation>Kendi susturmanızı kaldırdınız</translation>
    </message>
    <message>
        <source>You self-deafened</source>
        <translation>Kendinizi sağırlaştırdınız</translation>
    </message>
    <message>
        <source>You self-undeafened</source>
        <translation>Kendi sağırlığınızı kaldırdınız</translation>
    </message>
    <message>
        <source>User renamed</source>
        <translation>Kullanıcı yeniden adlandırıldı</translation>
    </message>
    <message>
        <source>You joined channel</source>
        <translation>Kanala katıldınız</translation>
    </message>
    <message>
        <source>You joined channel (moved)</source>
        <translation>Kanala katıldınız (taşındınız)</translation>
    </message>
    <message>
        <source>User connected and entered channel</source>
        <translation>Kullanıcı bağlandı ve kanala girdi</translation>
    </message>
    <message>
        <source>User left channel and disconnected</source>
        <translation>Kullanıcı kanaldan ayrıldı ve bağlantıyı kesti</translation>
    </message>
    <message>
        <source>Private text message</source>
        <translation>Özel metin mesajı</translation>
    </message>
    <message>
        <source>User started listening to channel</source>
        <translation>Kullanıcı kanalı dinlemeye başladı</translation>
    </message>
    <message>
        <source>User stopped listening to channel</source>
        <translation>Kullanıcı kanalı dinlemeyi bıraktı</translation>
    </message>
    <message>
        <source>Plugin message</source>
        <translation>Eklenti mesajı</translation>
    </message>
</context>
<context>
    <name>LogConfig</name>
    <message>
        <source>Messages</source>
        <translation>Mesajlar</translation>
    </message>
    <message>
        <source>Log message types and actions</source>
        <translation>Mesaj türlerini ve eylemleri günlüğe yaz</translation>
    </message>
    <message>
        <source>Use up and down keys to navigate through the message types. Use left and right keys to navigate between notification possibilities for a single message type.</source>
        <translation>Mesaj türleri arasında gezinmek için yukarı ve aşağı tuşlarını kullanın. Tek bir mesaj türünün bildirim olanakları arasında gezinmek için sol ve sağ tuşlarını kullanın.</translation>
    </message>
    <message>
        <source>Text To Speech</source>
        <translation>Metin Okuma</translation>
    </message>
    <message>
        <source>Enable Text-to-Speech</source>
        <translation>Metin okumayı etkinleştir</translation>
    </message>
    <message>
        <source>Click to enable Text-to-Speech</source>
        <translation>Metin okumayı açmak için tıklayın</translation>
    </message>
    <message>
        <source>Omit Message Scope</source>
        <translation>Mesaj Kapsamını Atla</translation>
    </message>
    <message>
        <source>If enabled, TTS will not dictate the message scope.</source>
        <translation>Açıksa metin okuma mesajın kapsamını okumaz.</translation>
    </message>
    <message>
        <source>Omit Message Author</source>
        <translation>Mesaj Yazarını Atla</translation>
    </message>
    <message>
        <source>If enabled, TTS will not dictate the message author.</source>
        <translation>Açıksa metin okuma mesajın yazarını okumaz.</translation>
    </message>
    <message>
        <source>Length threshold</source>
        <translation>Uzunluk eşiği</translation>
    </message>
    <message>
        <source> Characters</source>
        <translation> karakter</translation>
    </message>
    <message>
        <source>Message length threshold for Text-To-Speech Engine</source>
        <translation>Metin okuma motoru için mesaj uzunluğu eşiği</translation>
    </message>
    <message>
        <source>Messages longer than this number of characters are not read in full.</source>
        <translation>Bu sayıdan uzun mesajlar sonuna kadar okunmaz.</translation>
    </message>
    <message>
        <source>Set length threshold</source>
        <translation>Uzunluk eşiğini ayarla</translation>
    </message>
    <message>
        <source>Read back own messages</source>
        <translation>Kendi mesajlarını geri oku</translation>
    </message>
    <message>
        <source>If enabled text messages you send will be read back to you with TTS</source>
        <translation>Açıksa gönderdiğiniz metin mesajları size metin okumayla geri okunur</translation>
    </message>
    <message>
        <source>Message Volume</source>
        <translation>Mesaj Ses Düzeyi</translation>
    </message>
    <message>
        <source>Text-to-Speech volume</source>
        <translation>Metin okuma ses düzeyi</translation>
    </message>
    <message>
        <source> %</source>
        <translation> %</translation>
    </message>
    <message>
        <source>Volume of Text-To-Speech Engine</source>
        <translation>Metin okuma motorunun ses düzeyi</translation>
    </message>
    <message>
        <source>Text to speech volume</source>
        <translation>Metin okuma ses düzeyi</translation>
    </message>
    <message>
        <source>Notification volume adjustment</source>
        <translation>Bildirim ses düzeyi ayarı</translation>
    </message>
    <message>
        <source> dB</source>
        <translation> dB</translation>
    </message>
    <message>
        <source>Volume adjustment for notification sounds</source>
        <translation>Bildirim sesleri için ses düzeyi ayarı</translation>
    </message>
    <message>
        <source>Changes the volume of the notification sounds; 0 dB plays them unchanged.</source>
        <translation>Bildirim seslerinin düzeyini değiştirir; 0 dB onları değiştirmeden çalar.</translation>
    </message>
    <message>
        <source>Notification sound volume adjustment</source>
        <translation>Bildirim sesi düzeyi ayarı</translation>
    </message>
    <message>
        <source>Audio cue volume adjustment</source>
        <translation>Sesli uyarı düzeyi ayarı</translation>
    </message>
    <message>
        <source>Volume adjustment for audio cues</source>
        <translation>Sesli uyarılar için ses düzeyi ayarı</translation>
    </message>
    <message>
        <source>Changes the volume of the audio cues; 0 dB plays them unchanged.</source>
        <translation>Sesli uyarıların düzeyini değiştirir; 0 dB onları değiştirmeden çalar.</translation>
    </message>
    <message>
        <source>Chat Log</source>
        <translation>Sohbet Günlüğü</translation>
    </message>
    <message>
        <source>Maximum chat length</source>
        <translation>En uzun sohbet uzunluğu</translation>
    </message>
    <message>
        <source> Lines</source>
        <translation> satır</translation>
    </message>
    <message>
        <source>Unlimited</source>
        <translation>Sınırsız</translation>
    </message>
    <message>
        <source>Maximum chat log length</source>
        <translation>En uzun sohbet günlüğü uzunluğu</translation>
    </message>
    <message>
        <source>Use 24-hour clock</source>
        <translation>24 saatlik saat kullan</translation>
    </message>
    <message>
        <source>Applies to the time stamps at the start of new messages only.</source>
        <translation>Yalnızca yeni mesajların başındaki zaman damgalarına uygulanır.</translation>
    </message>
    <message>
        <source>Message margins</source>
        <translation>Mesaj kenar boşlukları</translation>
    </message>
    <message>
        <source>How far individual messages are spaced out from one another.</source>
        <translation>Tek tek mesajların birbirinden ne kadar aralıklı olduğu.</translation>
    </message>
    <message>
        <source>Chat message margins</source>
        <translation>Sohbet mesajı kenar boşlukları</translation>
    </message>
    <message>
        <source>Misc.</source>
        <translation>Çeşitli</translation>
    </message>
    <message>
        <source>Only accept whispers from friends</source>
        <translation>Yalnızca arkadaşlardan fısıltı kabul et</translation>
    </message>
    <message>
        <source>If checked you will only hear whispers from users you added to your friend list.</source>
        <translation>İşaretliyse yalnızca arkadaş listenize eklediğiniz kullanıcılardan gelen fısıltıları duyarsınız.</translation>
    </message>
    <message>
        <source>Limit notifications when there are more than</source>
        <translation>Bildirimleri sınırla, sunucuda şundan fazla</translation>
    </message>
    <message>
        <source>Number of users that will trigger message limiting functionality.</source>
        <translation>Mesaj sınırlamasını başlatacak kullanıcı sayısı.</translation>
    </message>
    <message>
        <source>User limit for notifications</source>
        <translation>Bildirimler için kullanıcı sınırı</translation>
    </message>
    <message>
        <source>users on the server.</source>
        <translation>kullanıcı varken.</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Mesaj</translation>
    </message>
    <message>
        <source>Console</source>
        <translation>Konsol</translation>
    </message>
    <message>
        <source>Notification</source>
        <translation>Bildirim</translation>
    </message>
    <message>
        <source>Highlight</source>
        <translation>Vurgula</translation>
    </message>
    <message>
        <source>Text-To-Speech</source>
        <translation>Metin Okuma</translation>
    </message>
    <message>
        <source>Limit</source>
        <translation>Sınır</translation>
    </message>
    <message>
        <source>Soundfile</source>
        <translation>Ses dosyası</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Yol</translation>
    </message>
    <message>
        <source>Message type</source>
        <translation>Mesaj türü</translation>
    </message>
    <message>
        <source>Log message to console checkbox</source>
        <translation>Mesajı konsola yaz onay kutusu</translation>
    </message>
    <message>
        <source>Display pop-up notification for message checkbox</source>
        <translation>Mesaj için açılır bildirim göster onay kutusu</translation>
    </message>
    <message>
        <source>Highlight window for message checkbox</source>
        <translation>Mesaj için pencereyi vurgula onay kutusu</translation>
    </message>
    <message>
        <source>Read message using text to speech checkbox</source>
        <translation>Mesajı metin okumayla oku onay kutusu</translation>
    </message>
    <message>
        <source>Limit message notification if user count is high checkbox</source>
        <translation>Kullanıcı sayısı yüksekse mesaj bildirimini sınırla onay kutusu</translation>
    </message>
    <message>
        <source>Play sound file for message checkbox</source>
        <translation>Mesaj için ses dosyası çal onay kutusu</translation>
    </message>
    <message>
        <source>Path to sound file</source>
        <translation>Ses dosyasının yolu</translation>
    </message>
    <message>
        <source>Toggle console for all events</source>
        <translation>Tüm olaylar için konsolu aç/kapat</translation>
    </message>
    <message>
        <source>Toggle pop-up notifications for all events</source>
        <translation>Tüm olaylar için açılır bildirimleri aç/kapat</translation>
    </message>
    <message>
        <source>Toggle window highlight (if not active) for all events</source>
        <translation>Tüm olaylar için pencere vurgusunu (etkin değilse) aç/kapat</translation>
    </message>
    <message>
        <source>Toggle Text-to-Speech for all events</source>
        <translation>Tüm olaylar için metin okumayı aç/kapat</translation>
    </message>
    <message>
        <source>Click here to toggle message limiting for all events - If using this option be sure to change the user limit below.</source>
        <translation>Tüm olaylar için mesaj sınırlamayı açıp kapatmak için buraya tıklayın - Bu seçeneği kullanıyorsanız aşağıdaki kullanıcı sınırını değiştirmeyi unutmayın.</translation>
    </message>
    <message>
        <source>Click here to toggle sound notifications for all events</source>
        <translation>Tüm olaylar için sesli bildirimleri açıp kapatmak için buraya tıklayın</translation>
    </message>
    <message>
        <source>Toggle console for %1 events</source>
        <translation>%1 olayları için konsolu aç/kapat</translation>
    </message>
    <message>
        <source>Whether %1 events are written to the message log.</source>
        <translation>%1 olaylarının mesaj günlüğüne yazılıp yazılmayacağı.</translation>
    </message>
    <message>
        <source>Toggle pop-up notifications for %1 events</source>
        <translation>%1 olayları için açılır bildirimleri aç/kapat</translation>
    </message>
    <message>
        <source>Whether a pop-up notification is shown for every %1 event.</source>
        <translation>Her %1 olayı için açılır bildirim gösterilip gösterilmeyeceği.</translation>
    </message>
    <message>
        <source>Toggle window highlight (if not active) for %1 events</source>
        <translation>%1 olayları için pencere vurgusunu (etkin değilse) aç/kapat</translation>
    </message>
    <message>
        <source>Whether the window is highlighted for every %1 event while it is not active.</source>
        <translation>Pencere etkin değilken her %1 olayında pencerenin vurgulanıp vurgulanmayacağı.</translation>
    </message>
    <message>
        <source>Toggle Text-To-Speech for %1 events</source>
        <translation>%1 olayları için metin okumayı aç/kapat</translation>
    </message>
    <message>
        <source>Whether %1 events are read aloud, contents included. Text-to-speech and a sound file are not used together for one event type.</source>
        <translation>%1 olaylarının içerikleriyle birlikte sesli okunup okunmayacağı. Bir olay türü için metin okuma ve ses dosyası birlikte kullanılmaz.</translation>
    </message>
    <message>
        <source>Toggle message limiting behavior for %1 events </source>
        <translation>%1 olayları için mesaj sınırlama davranışını aç/kapat </translation>
    </message>
    <message>
        <source>Whether the notification sound of %1 events is left out while more users than the limit below are on the server.</source>
        <translation>Sunucuda aşağıdaki sınırdan fazla kullanıcı varken %1 olaylarının bildirim sesinin atlanıp atlanmayacağı.</translation>
    </message>
    <message>
        <source>Click here to toggle sound notification for %1 events</source>
        <translation>%1 olayları için sesli bildirimi açıp kapatmak için buraya tıklayın</translation>
    </message>
    <message>
        <source>Whether a sound file of your choice is played for %1 events. Text-to-speech and a sound file are not used together for one event type.</source>
        <translation>%1 olaylarında seçtiğiniz bir ses dosyasının çalınıp çalınmayacağı. Bir olay türü için metin okuma ve ses dosyası birlikte kullanılmaz.</translation>
    </message>
    <message>
        <source>Path to sound file used for sound notifications in the case of %1 events&lt;br /&gt;Single click to play&lt;br /&gt;Double-click to change</source>
        <translation>%1 olaylarında sesli bildirim için kullanılan ses dosyasının yolu&lt;br /&gt;Çalmak için tek tıklayın&lt;br /&gt;Değiştirmek için çift tıklayın</translation>
    </message>
    <message>
        <source>&lt;br /&gt;The file is played only while the sound file column of the row is checked.</source>
        <translation>&lt;br /&gt;Dosya yalnızca satırın ses dosyası sütunu işaretliyken çalınır.</translation>
    </message>
    <message>
        <source>checked</source>
        <translation>işaretli</translation>
    </message>
    <message>
        <source>unchecked</source>
        <translation>işaretsiz</translation>
    </message>
    <message>
        <source>decibels</source>
        <translation>desibel</translation>
    </message>
</context>
<context>
    <name>LookConfig</name>
    <message>
        <source>None</source>
        <translation>Hiçbiri</translation>
    </message>
    <message>
        <source>Only with users</source>
        <translation>Yalnızca kullanıcılı</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Tümü</translation>
    </message>
    <message>
        <source>Ask</source>
        <translation>Sor</translation>
    </message>
    <message>
        <source>Do Nothing</source>
        <translation>Hiçbir Şey Yapma</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Taşı</translation>
    </message>
    <message>
        <source>User Interface</source>
        <translation>Kullanıcı Arayüzü</translation>
    </message>
    <message>
        <source>Layout</source>
        <translation>Yerleşim</translation>
    </message>
    <message>
        <source>Classic</source>
        <translation>Klasik</translation>
    </message>
    <message>
        <source>Stacked</source>
        <translation>Yığılmış</translation>
    </message>
    <message>
        <source>Hybrid</source>
        <translation>Karma</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Özel</translation>
    </message>
    <message>
        <source>Look and Feel</source>
        <translation>Görünüm ve Davranış</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>Tema</translation>
    </message>
    <message>
        <source>Theme to use to style the user interface</source>
        <translation>Kullanıcı arayüzünü biçemlemek için kullanılacak tema</translation>
    </message>
    <message>
        <source>Palvor theme</source>
        <translation>Palvor teması</translation>
    </message>
    <message>
        <source>Themes are picked up from the built-in themes and the themes folder. The chosen one styles the colours, icons and more of the interface.</source>
        <translation>Temalar yerleşik temalardan ve temalar klasöründen alınır. Seçilen tema arayüzün renklerini, simgelerini ve daha fazlasını biçemler.</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Dil</translation>
    </message>
    <message>
        <source>Language to use (requires restart)</source>
        <translation>Kullanılacak dil (yeniden başlatma gerekir)</translation>
    </message>
    <message>
        <source>The interface shows the new language after Palvor was restarted.</source>
        <translation>Arayüz yeni dili Palvor yeniden başlatıldıktan sonra gösterir.</translation>
    </message>
    <message>
        <source>Optimize for high contrast</source>
        <translation>Yüksek karşıtlık için iyileştir</translation>
    </message>
    <message>
        <source>Apply some high contrast optimizations for visually impaired users</source>
        <translation>Görme engelli kullanıcılar için bazı yüksek karşıtlık iyileştirmeleri uygula</translation>
    </message>
    <message>
        <source>Show transmit mode dropdown in toolbar</source>
        <translation>İletim kipi açılır listesini araç çubuğunda göster</translation>
    </message>
    <message>
        <source>Application</source>
        <translation>Uygulama</translation>
    </message>
    <message>
        <source>Always On Top</source>
        <translation>Her Zaman Üstte</translation>
    </message>
    <message>
        <source>This setting controls when the application will be always on top.</source>
        <translation>Bu ayar, uygulamanın ne zaman her zaman üstte olacağını denetler.</translation>
    </message>
    <message>
        <source>Always on top mode</source>
        <translation>Her zaman üstte kipi</translation>
    </message>
    <message>
        <source>&lt;b&gt;Never&lt;/b&gt;: the window never stays on top. &lt;b&gt;Always&lt;/b&gt;: it always does. &lt;b&gt;In minimal view&lt;/b&gt; and &lt;b&gt;In normal view&lt;/b&gt;: it stays on top only in that view.</source>
        <translation>&lt;b&gt;Asla&lt;/b&gt;: pencere hiçbir zaman üstte kalmaz. &lt;b&gt;Her zaman&lt;/b&gt;: her zaman üstte kalır. &lt;b&gt;Küçük görünümde&lt;/b&gt; ve &lt;b&gt;Normal görünümde&lt;/b&gt;: yalnızca o görünümde üstte kalır.</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Asla</translation>
    </message>
    <message>
        <source>Always</source>
        <translation>Her zaman</translation>
    </message>
    <message>
        <source>In minimal view</source>
        <translation>Küçük görünümde</translation>
    </message>
    <message>
        <source>In normal view</source>
        <translation>Normal görünümde</translation>
    </message>
    <message>
        <source>Show context menu in menu bar</source>
        <translation>Bağlam menüsünü menü çubuğunda göster</translation>
    </message>
    <message>
        <source>Adds user and channel context menus into the menu bar</source>
        <translation>Kullanıcı ve kanal bağlam menülerini menü çubuğuna ekler</translation>
    </message>
    <message>
        <source>Quit Behavior</source>
        <translation>Çıkış Davranışı</translation>
    </message>
    <message>
        <source>This setting controls the behavior of clicking on the X in the top right corner.</source>
        <translation>Bu ayar, sağ üst köşedeki X&apos;e tıklayınca olacakları denetler.</translation>
    </message>
    <message>
        <source>Quit behavior mode</source>
        <translation>Çıkış davranışı kipi</translation>
    </message>
    <message>
        <source>Closing the window can ask what to do, minimise Palvor or quit it. Asking and minimising can also be limited to the times when Palvor is connected to a server.</source>
        <translation>Pencereyi kapatmak ne yapılacağını sorabilir, Palvor&apos;u simge durumuna küçültebilir ya da ondan çıkabilir. Sorma ve küçültme, yalnızca Palvor bir sunucuya bağlıyken olacak biçimde de sınırlanabilir.</translation>
    </message>
    <message>
        <source>Always Ask</source>
        <translation>Her Zaman Sor</translation>
    </message>
    <message>
        <source>Ask when connected</source>
        <translation>Bağlıyken sor</translation>
    </message>
    <message>
        <source>Always Minimize</source>
        <translation>Her Zaman Simge Durumuna Küçült</translation>
    </message>
    <message>
        <source>Minimize when connected</source>
        <translation>Bağlıyken simge durumuna küçült</translation>
    </message>
    <message>
        <source>Always Quit</source>
        <translation>Her Zaman Çık</translation>
    </message>
    <message>
        <source>Enable Developer menu</source>
        <translation>Geliştirici menüsünü etkinleştir</translation>
    </message>
    <message>
        <source>Shows the Developer menu, which opens the developer console.</source>
        <translation>Geliştirici konsolunu açan Geliştirici menüsünü gösterir.</translation>
    </message>
    <message>
        <source>Lock layout</source>
        <translation>Yerleşimi kilitle</translation>
    </message>
    <message>
        <source>When in custom layout mode, checking this disables rearranging.</source>
        <translation>Özel yerleşim kipindeyken bunu işaretlemek yeniden düzenlemeyi kapatır.</translation>
    </message>
    <message>
        <source>Tray Icon</source>
        <translation>Tepsi Simgesi</translation>
    </message>
    <message>
        <source>Hide in tray when minimized</source>
        <translation>Simge durumuna küçültülünce tepside gizle</translation>
    </message>
    <message>
        <source>Hide the main Palvor window in the tray when it is minimized.</source>
        <translation>Ana Palvor penceresini simge durumuna küçültülünce tepside gizle.</translation>
    </message>
    <message>
        <source>Show talking status in tray icon</source>
        <translation>Konuşma durumunu tepsi simgesinde göster</translation>
    </message>
    <message>
        <source>Displays talking status in system tray</source>
        <translation>Konuşma durumunu sistem tepsisinde gösterir</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Ara</translation>
    </message>
    <message>
        <source>Action (User):</source>
        <translation>Eylem (Kullanıcı):</translation>
    </message>
    <message>
        <source>What happens when a user is activated (double-click or Enter) in the search dialog</source>
        <translation>Arama penceresinde bir kullanıcı etkinleştirilince (çift tıklama ya da Enter) ne olacağı</translation>
    </message>
    <message>
        <source>User search action mode</source>
        <translation>Kullanıcı arama eylemi kipi</translation>
    </message>
    <message>
        <source>Action (Channel):</source>
        <translation>Eylem (Kanal):</translation>
    </message>
    <message>
        <source>What happens when a channel is activated (double-click or Enter) in the search dialog</source>
        <translation>Arama penceresinde bir kanal etkinleştirilince (çift tıklama ya da Enter) ne olacağı</translation>
    </message>
    <message>
        <source>Channel search action mode</source>
        <translation>Kanal arama eylemi kipi</translation>
    </message>
    <message>
        <source>Channel Tree</source>
        <translation>Kanal Ağacı</translation>
    </message>
    <message>
        <source>Channel Dragging</source>
        <translation>Kanal Sürükleme</translation>
    </message>
    <message>
        <source>This changes the behavior when moving channels.</source>
        <translation>Bu, kanallar taşınırken olacakları değiştirir.</translation>
    </message>
    <message>
        <source>Channel dragging mode</source>
        <translation>Kanal sürükleme kipi</translation>
    </message>
    <message>
        <source>&lt;b&gt;Move&lt;/b&gt; moves the channel without asking, &lt;b&gt;Do Nothing&lt;/b&gt; moves nothing and reports an error, &lt;b&gt;Ask&lt;/b&gt; asks in a message box first.</source>
        <translation>&lt;b&gt;Taşı&lt;/b&gt; kanalı sormadan taşır, &lt;b&gt;Hiçbir Şey Yapma&lt;/b&gt; hiçbir şeyi taşımaz ve bir hata bildirir, &lt;b&gt;Sor&lt;/b&gt; önce bir ileti kutusunda sorar.</translation>
    </message>
    <message>
        <source>User Dragging</source>
        <translation>Kullanıcı Sürükleme</translation>
    </message>
    <message>
        <source>This changes the behavior when moving users.</source>
        <translation>Bu, kullanıcılar taşınırken olacakları değiştirir.</translation>
    </message>
    <message>
        <source>User dragging mode</source>
        <translation>Kullanıcı sürükleme kipi</translation>
    </message>
    <message>
        <source>&lt;b&gt;Move&lt;/b&gt; moves the user without asking, &lt;b&gt;Do Nothing&lt;/b&gt; moves nobody and reports an error, &lt;b&gt;Ask&lt;/b&gt; asks in a message box first.</source>
        <translation>&lt;b&gt;Taşı&lt;/b&gt; kullanıcıyı sormadan taşır, &lt;b&gt;Hiçbir Şey Yapma&lt;/b&gt; kimseyi taşımaz ve bir hata bildirir, &lt;b&gt;Sor&lt;/b&gt; önce bir ileti kutusunda sorar.</translation>
    </message>
    <message>
        <source>Expand</source>
        <translation>Genişlet</translation>
    </message>
    <message>
        <source>When to automatically expand channels</source>
        <translation>Kanalların ne zaman kendiliğinden açılacağı</translation>
    </message>
    <message>
        <source>Channel expand mode</source>
        <translation>Kanal açma kipi</translation>
    </message>
    <message>
        <source>&lt;b&gt;None&lt;/b&gt; and &lt;b&gt;All&lt;/b&gt; expand no channel or every channel; &lt;b&gt;Only with users&lt;/b&gt; expands channels as users join them and collapses them as they leave.</source>
        <translation>&lt;b&gt;Hiçbiri&lt;/b&gt; ve &lt;b&gt;Tümü&lt;/b&gt; hiçbir kanalı ya da her kanalı açar; &lt;b&gt;Yalnızca kullanıcılı&lt;/b&gt; kanalları kullanıcılar katıldıkça açar, ayrıldıkça kapatır.</translation>
    </message>
    <message>
        <source>Users above Channels</source>
        <translation>Kullanıcılar Kanalların Üstünde</translation>
    </message>
    <message>
        <source>List users above subchannels (requires restart).</source>
        <translation>Kullanıcıları alt kanalların üstünde listele (yeniden başlatma gerekir).</translation>
    </message>
    <message>
        <source>Show channel user count</source>
        <translation>Kanal kullanıcı sayısını göster</translation>
    </message>
    <message>
        <source>Show number of users in each channel</source>
        <translation>Her kanaldaki kullanıcı sayısını göster</translation>
    </message>
    <message>
        <source>Show volume adjustments</source>
        <translation>Ses düzeyi ayarlarını göster</translation>
    </message>
    <message>
        <source>Show the local volume adjustment for each user (if any).</source>
        <translation>Her kullanıcı için (varsa) yerel ses düzeyi ayarını göster.</translation>
    </message>
    <message>
        <source>Show nicknames only</source>
        <translation>Yalnızca takma adları göster</translation>
    </message>
    <message>
        <source>Hide the username for each user if they have a nickname.</source>
        <translation>Takma adı olan her kullanıcının kullanıcı adını gizle.</translation>
    </message>
    <message>
        <source>Use selected item as the chat bar target</source>
        <translation>Seçili öğeyi sohbet çubuğunun hedefi olarak kullan</translation>
    </message>
    <message>
        <source>Filter automatically hides empty channels</source>
        <translation>Süzgeç boş kanalları kendiliğinden gizler</translation>
    </message>
    <message>
        <source>Talking UI</source>
        <translation>Konuşanlar Penceresi</translation>
    </message>
    <message>
        <source>Always keep users visible</source>
        <translation>Kullanıcıları her zaman görünür tut</translation>
    </message>
    <message>
        <source>Always keep local user visible</source>
        <translation>Yerel kullanıcıyı her zaman görünür tut</translation>
    </message>
    <message>
        <source>Abbreviate channel names</source>
        <translation>Kanal adlarını kısalt</translation>
    </message>
    <message>
        <source>Abbreviate current channel name</source>
        <translation>Geçerli kanal adını kısalt</translation>
    </message>
    <message>
        <source>Show local user&apos;s listeners (ears)</source>
        <translation>Yerel kullanıcının dinleyicilerini (kulakları) göster</translation>
    </message>
    <message>
        <source>Rel. font size (%)</source>
        <translation>Göreli yazı boyutu (%)</translation>
    </message>
    <message>
        <source>Relative font size (in percent)</source>
        <translation>Göreli yazı boyutu (yüzde)</translation>
    </message>
    <message>
        <source>Remove silent user after</source>
        <translation>Sessiz kullanıcıyı şu süreden sonra kaldır</translation>
    </message>
    <message>
        <source>Silent user display time (in seconds)</source>
        <translation>Sessiz kullanıcıyı gösterme süresi (saniye)</translation>
    </message>
    <message>
        <source> seconds</source>
        <translation> saniye</translation>
    </message>
    <message>
        <source>Channel hierarchy depth</source>
        <translation>Kanal sıradüzeni derinliği</translation>
    </message>
    <message>
        <source>Max. channel name length</source>
        <translation>En uzun kanal adı</translation>
    </message>
    <message>
        <source>Maximum channel name length</source>
        <translation>En uzun kanal adı uzunluğu</translation>
    </message>
    <message>
        <source>Abbreviated prefix characters</source>
        <translation>Kısaltmada baştaki karakterler</translation>
    </message>
    <message>
        <source>Prefix character count</source>
        <translation>Baştaki karakter sayısı</translation>
    </message>
    <message>
        <source>Abbreviated postfix characters</source>
        <translation>Kısaltmada sondaki karakterler</translation>
    </message>
    <message>
        <source>Postfix character count</source>
        <translation>Sondaki karakter sayısı</translation>
    </message>
    <message>
        <source>Abbreviation replacement</source>
        <translation>Kısaltma yerine konan</translation>
    </message>
    <message>
        <source>Abbreviation replacement characters</source>
        <translation>Kısaltma yerine konan karakterler</translation>
    </message>
    <message>
        <source>Channel Hierarchy String</source>
        <translation>Kanal Sıradüzeni Dizgisi</translation>
    </message>
    <message>
        <source>Channel separator</source>
        <translation>Kanal ayracı</translation>
    </message>
    <message>
        <source>Channel separator string</source>
        <translation>Kanal ayracı dizgisi</translation>
    </message>
    <message>
        <source>String to separate a channel name from its parent&apos;s.</source>
        <translation>Bir kanalın adını üst kanalınkinden ayıran dizgi.</translation>
    </message>
    <message>
        <source>System default</source>
        <translation>Sistem varsayılanı</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Gözat</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Usage: palvor [options] [&lt;url&gt; | &lt;plugin_list&gt;]

&lt;url&gt; specifies a URL to connect to after startup instead of showing
the connection window, and has the following form:
palvor://[&lt;username&gt;[:&lt;password&gt;]@]&lt;host&gt;[:&lt;port&gt;][/&lt;channel&gt;[/&lt;subchannel&gt;...]][?version=&lt;x.y.z&gt;]

&lt;plugin_list&gt; is a list of plugin files that shall be installed
The version query parameter has to be set in order to invoke the
correct client version. It currently defaults to 1.2.0.

Valid options are:
  -h, --help    Show this help text and exit.
  --version     Print version information and exit
  -m, --multiple
                Allow multiple instances of the client to be started.
  -c, --config
                Specify an alternative configuration file.
                If you use this to run multiple instances of Palvor at once,
                make sure to set an alternative &apos;database&apos; value in the config.
  --default-certificate-dir &lt;dir&gt;
                Specify an alternative default certificate path.
                This path is only used if there is no certificate loaded
                from the settings.
  -n, --noidentity
                Suppress loading of identity files (i.e., certificates.)
  -jn, --jackname &lt;arg&gt;
                Set custom Jack client name.
  --window-title-ext &lt;arg&gt;
                Sets a custom window title extension.
  --dump-input-streams
                Dump PCM streams at various parts of the input chain
                (useful for debugging purposes)
                - raw microphone input
                - speaker readback for echo cancelling
                - processed microphone input
  --print-echocancel-queue
                Print on stdout the echo cancellation queue state
                (useful for debugging purposes)
  --translation-dir &lt;dir&gt;
                Specifies an additional translation directory &lt;dir&gt;
                in which Palvor will search for translation files that
                overwrite the bundled ones
                Directories added this way have higher priority than
                the default locations used otherwise
  --print-translation-dirs
                Print out the paths in which Palvor will search for
                translation files that overwrite the bundled ones.
                (Useful for translators testing their translations)
  --locale &lt;locale&gt;
                Overwrite the locale in Palvor&apos;s settings with a
                locale that corresponds to the given locale string.
                If the format is invalid, Palvor will error.
                Otherwise the locale will be permanently saved to
                Palvor&apos;s settings.
</source>
        <translation>Kullanım: palvor [seçenekler] [&lt;url&gt; | &lt;eklenti_listesi&gt;]

&lt;url&gt;, başlangıçta bağlantı penceresini göstermek yerine bağlanılacak bir URL
belirtir ve şu biçimdedir:
palvor://[&lt;kullanıcıadı&gt;[:&lt;parola&gt;]@]&lt;makine&gt;[:&lt;port&gt;][/&lt;kanal&gt;[/&lt;altkanal&gt;...]][?version=&lt;x.y.z&gt;]

&lt;eklenti_listesi&gt;, kurulacak eklenti dosyalarının bir listesidir
Doğru istemci sürümünü çağırmak için version sorgu değişkeni
ayarlanmalıdır. Şu an varsayılanı 1.2.0&apos;dır.

Geçerli seçenekler:
  -h, --help    Bu yardım metnini göster ve çık.
  --version     Sürüm bilgisini yazdır ve çık
  -m, --multiple
                İstemcinin birden çok kopyasının başlatılmasına izin ver.
  -c, --config
                Başka bir yapılandırma dosyası belirt.
                Bunu aynı anda birden çok Palvor çalıştırmak için kullanıyorsanız
                yapılandırmada başka bir &apos;database&apos; değeri ayarlamayı unutmayın.
  --default-certificate-dir &lt;dizin&gt;
                Başka bir varsayılan sertifika yolu belirt.
                Bu yol yalnızca ayarlardan yüklenmiş bir sertifika
                yoksa kullanılır.
  -n, --noidentity
                Kimlik dosyalarının (yani sertifikaların) yüklenmesini engelle.
  -jn, --jackname &lt;değer&gt;
                Özel bir Jack istemci adı ayarla.
  --window-title-ext &lt;değer&gt;
                Özel bir pencere başlığı eki ayarlar.
  --dump-input-streams
                Giriş zincirinin çeşitli yerlerindeki PCM akışlarını dök
                (hata ayıklama için yararlı)
                - ham mikrofon girişi
                - yankı giderme için hoparlörden geri okuma
                - işlenmiş mikrofon girişi
  --print-echocancel-queue
                Yankı giderme kuyruğunun durumunu standart çıkışa yazdır
                (hata ayıklama için yararlı)
  --translation-dir &lt;dizin&gt;
                Palvor&apos;un, paketle gelenlerin yerine geçen çeviri
                dosyalarını arayacağı ek bir çeviri dizini &lt;dizin&gt;
                belirtir
                Bu yolla eklenen dizinlerin önceliği, aksi halde
                kullanılan varsayılan konumlardan yüksektir
  --print-translation-dirs
                Palvor&apos;un, paketle gelenlerin yerine geçen çeviri
                dosyalarını arayacağı yolları yazdır.
                (Çevirilerini sınayan çevirmenler için yararlı)
  --locale &lt;yerel&gt;
                Palvor&apos;un ayarlarındaki yerel ayarı, verilen yerel
                dizgisine karşılık gelen bir yerel ayarla değiştir.
                Biçim geçersizse Palvor hata verir.
                Aksi halde yerel ayar kalıcı olarak Palvor&apos;un
                ayarlarına kaydedilir.
</translation>
    </message>
    <message>
        <source>Remote controlling Palvor:

</source>
        <translation>Palvor&apos;u uzaktan denetleme:

</translation>
    </message>
    <message>
        <source>Usage: palvor rpc &lt;action&gt; [options]

It is possible to remote control a running instance of Palvor by using
the &apos;palvor rpc&apos; command.

Valid actions are:
  mute
                Mute self
  unmute
                Unmute self
  togglemute
                Toggle self-mute status
  deaf
                Deafen self
  undeaf
                Undeafen self
  toggledeaf
                Toggle self-deafen status
  starttalking
                Start talking
  stoptalking
                Stop talking

</source>
        <translation>Kullanım: palvor rpc &lt;eylem&gt; [seçenekler]

Çalışan bir Palvor&apos;u &apos;palvor rpc&apos; komutuyla uzaktan denetlemek
olasıdır.

Geçerli eylemler:
  mute
                Kendini sustur
  unmute
                Kendi susturmanı kaldır
  togglemute
                Kendini susturma durumunu değiştir
  deaf
                Kendini sağırlaştır
  undeaf
                Kendi sağırlığını kaldır
  toggledeaf
                Kendini sağırlaştırma durumunu değiştir
  starttalking
                Konuşmaya başla
  stoptalking
                Konuşmayı bırak

</translation>
    </message>
    <message>
        <source>RPC</source>
        <translation>RPC</translation>
    </message>
    <message>
        <source>Error: No RPC command specified</source>
        <translation>Hata: RPC komutu belirtilmedi</translation>
    </message>
    <message>
        <source>Directory %1 does not exist.
</source>
        <translation>%1 dizini yok.
</translation>
    </message>
    <message>
        <source>Invocation</source>
        <translation>Çağırma</translation>
    </message>
    <message>
        <source>Configuration file %1 does not exist or is not writable.
</source>
        <translation>%1 yapılandırma dosyası yok ya da yazılabilir değil.
</translation>
    </message>
    <message>
        <source>Welcome to Palvor.</source>
        <translation>Palvor&apos;a hoş geldiniz.</translation>
    </message>
    <message>
        <source>The certificate in the settings could not be read. The certificate saved in %1 is used instead.</source>
        <translation>Ayarlardaki sertifika okunamadı. Onun yerine %1 içinde kayıtlı sertifika kullanılıyor.</translation>
    </message>
    <message>
        <source>The certificate in the settings could not be read, and no backup of it was found. A new certificate was created.</source>
        <translation>Ayarlardaki sertifika okunamadı ve yedeği bulunamadı. Yeni bir sertifika oluşturuldu.</translation>
    </message>
    <message>
        <source>Local Volume Adjustment:</source>
        <translation>Yerel Ses Düzeyi Ayarı:</translation>
    </message>
    <message>
        <source>Root</source>
        <translation>Kök</translation>
    </message>
    <message>
        <source>&amp;User</source>
        <translation>&amp;Kullanıcı</translation>
    </message>
    <message>
        <source>&amp;Channel</source>
        <translation>&amp;Kanal</translation>
    </message>
    <message>
        <source>&amp;Listener</source>
        <translation>&amp;Dinleyici</translation>
    </message>
    <message>
        <source>&amp;Developer</source>
        <translation>&amp;Geliştirici</translation>
    </message>
    <message>
        <source>No action available...</source>
        <translation>Kullanılabilir eylem yok...</translation>
    </message>
    <message>
        <source>&lt;center&gt;Not connected&lt;/center&gt;</source>
        <translation>&lt;center&gt;Bağlı değil&lt;/center&gt;</translation>
    </message>
    <message>
        <source>Continuous</source>
        <translation>Sürekli</translation>
    </message>
    <message>
        <source>Voice Activity</source>
        <translation>Ses Etkinliği</translation>
    </message>
    <message>
        <source>Push-to-Talk</source>
        <translation>Bas-Konuş</translation>
    </message>
    <message>
        <source>Palvor - Minimal View</source>
        <translation>Palvor - Küçük Görünüm</translation>
    </message>
    <message>
        <source>Palvor</source>
        <translation>Palvor</translation>
    </message>
    <message>
        <source>Unmute yourself</source>
        <translation>Susturmanızı kaldırın</translation>
    </message>
    <message>
        <source>Mute yourself</source>
        <translation>Kendinizi susturun</translation>
    </message>
    <message>
        <source>Undeafen yourself</source>
        <translation>Sağırlıktan çıkın</translation>
    </message>
    <message>
        <source>Deafen yourself</source>
        <translation>Kendinizi sağırlaştırın</translation>
    </message>
    <message>
        <source>Opening URL %1</source>
        <translation>%1 adresi açılıyor</translation>
    </message>
    <message>
        <source>URL scheme is not &apos;palvor&apos;</source>
        <translation>URL şeması &apos;palvor&apos; değil</translation>
    </message>
    <message>
        <source>File does not exist</source>
        <translation>Dosya yok</translation>
    </message>
    <message>
        <source>Settings merged from file.</source>
        <translation>Ayarlar dosyadan birleştirildi.</translation>
    </message>
    <message>
        <source>Invalid settings file encountered.</source>
        <translation>Geçersiz bir ayar dosyasıyla karşılaşıldı.</translation>
    </message>
    <message>
        <source>Muted.</source>
        <translation>Susturuldu.</translation>
    </message>
    <message>
        <source>Unmuted and undeafened.</source>
        <translation>Susturma ve sağırlık kaldırıldı.</translation>
    </message>
    <message>
        <source>Unmuted.</source>
        <translation>Susturma kaldırıldı.</translation>
    </message>
    <message>
        <source>Muted and deafened.</source>
        <translation>Susturuldu ve sağırlaştırıldı.</translation>
    </message>
    <message>
        <source>Deafened.</source>
        <translation>Sağırlaştırıldı.</translation>
    </message>
    <message>
        <source>Undeafened.</source>
        <translation>Sağırlıktan çıkıldı.</translation>
    </message>
    <message>
        <source>Are you sure you want to delete %1 and all its sub-channels?</source>
        <translation>%1 kanalını ve tüm alt kanallarını silmek istediğinizden emin misiniz?</translation>
    </message>
    <message>
        <source>Sending message to channel %1</source>
        <translation>%1 kanalına mesaj gönderiliyor</translation>
    </message>
    <message>
        <source>To %1 (Tree): %2</source>
        <translation>%1 (Ağaç) kanalına: %2</translation>
    </message>
    <message>
        <source>Message to tree %1</source>
        <translation>%1 ağacına mesaj</translation>
    </message>
    <message>
        <source>Filtered channels and users</source>
        <translation>Süzülen kanallar ve kullanıcılar</translation>
    </message>
    <message>
        <source>Channels and users</source>
        <translation>Kanallar ve kullanıcılar</translation>
    </message>
    <message>
        <source>To %1: %2</source>
        <translation>%1 kanalına: %2</translation>
    </message>
    <message>
        <source>Message to %1</source>
        <translation>%1 kullanıcısına mesaj</translation>
    </message>
    <message>
        <source>Message to channel %1</source>
        <translation>%1 kanalına mesaj</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be saved permanently and is lost on restart because %2 does not have a certificate.</source>
        <translation>&quot;%1&quot; kalıcı olarak kaydedilemedi ve yeniden başlatınca kaybolacak, çünkü %2 kullanıcısının sertifikası yok.</translation>
    </message>
    <message>
        <source>View comment on user %1</source>
        <translation>%1 kullanıcısının yorumunu görüntüle</translation>
    </message>
    <message>
        <source>Change your comment</source>
        <translation>Yorumunuzu değiştirin</translation>
    </message>
    <message>
        <source>Sending message to %1</source>
        <translation>%1 kullanıcısına mesaj gönderiliyor</translation>
    </message>
    <message>
        <source>Restart Palvor?</source>
        <translation>Palvor yeniden başlatılsın mı?</translation>
    </message>
    <message>
        <source>Some settings will only apply after a restart of Palvor. Restart Palvor now?</source>
        <translation>Bazı ayarlar ancak Palvor yeniden başlatıldıktan sonra uygulanır. Palvor şimdi yeniden başlatılsın mı?</translation>
    </message>
    <message>
        <source>Connected.</source>
        <translation>Bağlandı.</translation>
    </message>
    <message>
        <source>SSL Version mismatch</source>
        <translation>SSL sürümü uyuşmuyor</translation>
    </message>
    <message>
        <source>This server is using an older encryption standard, and is no longer supported by modern versions of Palvor.</source>
        <translation>Bu sunucu daha eski bir şifreleme standardı kullanıyor ve Palvor&apos;un yeni sürümlerince artık desteklenmiyor.</translation>
    </message>
    <message>
        <source>Disconnected from server.</source>
        <translation>Sunucuyla bağlantı kesildi.</translation>
    </message>
    <message>
        <source>Server connection failed: %1.</source>
        <translation>Sunucu bağlantısı başarısız: %1.</translation>
    </message>
    <message>
        <source>Palvor -- %1</source>
        <translation>Palvor -- %1</translation>
    </message>
    <message>
        <source>Invalid username</source>
        <translation>Geçersiz kullanıcı adı</translation>
    </message>
    <message>
        <source>You connected with an invalid username, please try another one.</source>
        <translation>Geçersiz bir kullanıcı adıyla bağlandınız, lütfen başka bir tane deneyin.</translation>
    </message>
    <message>
        <source>Wrong certificate or password</source>
        <translation>Yanlış sertifika ya da parola</translation>
    </message>
    <message>
        <source>Wrong certificate or password for registered user. If you are
certain this user is protected by a password please retry.
Otherwise abort and check your certificate and username.</source>
        <translation>Kayıtlı kullanıcı için yanlış sertifika ya da parola. Bu kullanıcının bir
parolayla korunduğundan eminseniz lütfen yeniden deneyin.
Değilse vazgeçin ve sertifikanızı ve kullanıcı adınızı denetleyin.</translation>
    </message>
    <message>
        <source>Wrong password</source>
        <translation>Yanlış parola</translation>
    </message>
    <message>
        <source>Wrong server password for unregistered user account, please try again.</source>
        <translation>Kayıtsız kullanıcı hesabı için yanlış sunucu parolası, lütfen yeniden deneyin.</translation>
    </message>
    <message>
        <source>Username in use</source>
        <translation>Kullanıcı adı kullanımda</translation>
    </message>
    <message>
        <source>That username is already in use, please try another username.</source>
        <translation>Bu kullanıcı adı zaten kullanılıyor, lütfen başka bir kullanıcı adı deneyin.</translation>
    </message>
    <message>
        <source>SSL Verification failed: %1</source>
        <translation>SSL doğrulaması başarısız: %1</translation>
    </message>
    <message>
        <source>&lt;li&gt;Server certificate digest (SHA-1):	%1&lt;/li&gt;</source>
        <translation>&lt;li&gt;Sunucu sertifikası özeti (SHA-1):	%1&lt;/li&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;WARNING:&lt;/b&gt; The server presented a certificate that was different from the stored one.</source>
        <translation>&lt;b&gt;UYARI:&lt;/b&gt; Sunucu, saklanandan farklı bir sertifika sundu.</translation>
    </message>
    <message>
        <source>&lt;li&gt;Expected certificate digest (SHA-1):	%1&lt;/li&gt;</source>
        <translation>&lt;li&gt;Beklenen sertifika özeti (SHA-1):	%1&lt;/li&gt;</translation>
    </message>
    <message>
        <source>Server presented a certificate which failed verification.</source>
        <translation>Sunucu doğrulanamayan bir sertifika sundu.</translation>
    </message>
    <message>
        <source>&lt;p&gt;%1&lt;/p&gt;&lt;ul&gt;%2&lt;/ul&gt;&lt;p&gt;The specific errors with this certificate are:&lt;/p&gt;&lt;ol&gt;%3&lt;/ol&gt;&lt;p&gt;Do you wish to accept this certificate anyway?&lt;br /&gt;(It will also be stored so you won&apos;t be asked this again.)&lt;/p&gt;</source>
        <translation>&lt;p&gt;%1&lt;/p&gt;&lt;ul&gt;%2&lt;/ul&gt;&lt;p&gt;Bu sertifikadaki hatalar şunlar:&lt;/p&gt;&lt;ol&gt;%3&lt;/ol&gt;&lt;p&gt;Bu sertifikayı yine de kabul etmek istiyor musunuz?&lt;br /&gt;(Ayrıca saklanacak, böylece bunu bir daha sorulmayacaksınız.)&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&amp;View Certificate</source>
        <translation>Sertifikayı &amp;Görüntüle</translation>
    </message>
    <message>
        <source>Server connection failed.</source>
        <translation>Sunucu bağlantısı başarısız.</translation>
    </message>
    <message>
        <source>Reconnecting.</source>
        <translation>Yeniden bağlanılıyor.</translation>
    </message>
    <message>
        <source>Connecting to server %1.</source>
        <translation>%1 sunucusuna bağlanılıyor.</translation>
    </message>
    <message>
        <source>Are you sure you want to close Palvor? Perhaps you prefer to minimize it instead?</source>
        <translation>Palvor&apos;u kapatmak istediğinizden emin misiniz? Belki de simge durumuna küçültmeyi yeğlersiniz?</translation>
    </message>
    <message>
        <source>Remember this setting</source>
        <translation>Bu ayarı hatırla</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Kapat</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Simge durumuna küçült</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>İptal</translation>
    </message>
    <message>
        <source>&amp;Quit Palvor</source>
        <translation>Palvor&apos;dan Çı&amp;k</translation>
    </message>
    <message>
        <source>Closes the program</source>
        <translation>Programı kapatır</translation>
    </message>
    <message>
        <source>Exits the application.</source>
        <translation>Uygulamadan çıkar.</translation>
    </message>
    <message>
        <source>&amp;Hide Palvor</source>
        <translation>Palvor&apos;u &amp;Gizle</translation>
    </message>
    <message>
        <source>Hides the main Palvor window.</source>
        <translation>Ana Palvor penceresini gizler.</translation>
    </message>
    <message>
        <source>Hides the main Palvor window. Restore it from the tray icon or the tray menu.</source>
        <translation>Ana Palvor penceresini gizler. Onu tepsi simgesinden ya da tepsi menüsünden geri getirin.</translation>
    </message>
    <message>
        <source>&amp;Connect...</source>
        <translation>&amp;Bağlan...</translation>
    </message>
    <message>
        <source>Open the server connection dialog</source>
        <translation>Sunucu bağlantı penceresini aç</translation>
    </message>
    <message>
        <source>Shows a dialog of registered servers, and also allows quick-connect.</source>
        <translation>Kayıtlı sunucuların bir penceresini gösterir ve hızlı bağlanmaya da izin verir.</translation>
    </message>
    <message>
        <source>&amp;Disconnect</source>
        <translation>Bağlantıyı &amp;Kes</translation>
    </message>
    <message>
        <source>Disconnect from server</source>
        <translation>Sunucuyla bağlantıyı kes</translation>
    </message>
    <message>
        <source>Disconnects you from the server.</source>
        <translation>Sunucuyla bağlantınızı keser.</translation>
    </message>
    <message>
        <source>&amp;Ban List</source>
        <translation>&amp;Yasak Listesi</translation>
    </message>
    <message>
        <source>Edit ban list on server</source>
        <translation>Sunucudaki yasak listesini düzenle</translation>
    </message>
    <message>
        <source>This lets you edit the server-side IP ban list.</source>
        <translation>Bu, sunucu tarafındaki IP yasak listesini düzenlemenizi sağlar.</translation>
    </message>
    <message>
        <source>&amp;Information</source>
        <translation>&amp;Bilgi</translation>
    </message>
    <message>
        <source>Show information about the server connection</source>
        <translation>Sunucu bağlantısıyla ilgili bilgi göster</translation>
    </message>
    <message>
        <source>This will show extended information about the connection to the server.</source>
        <translation>Bu, sunucu bağlantısıyla ilgili ayrıntılı bilgi gösterir.</translation>
    </message>
    <message>
        <source>&amp;Kick...</source>
        <translation>&amp;At...</translation>
    </message>
    <message>
        <source>Kick user (with reason)</source>
        <translation>Kullanıcıyı at (nedenle)</translation>
    </message>
    <message>
        <source>Kick selected user off server. You&apos;ll be asked to specify a reason.</source>
        <translation>Seçili kullanıcıyı sunucudan at. Bir neden belirtmeniz istenir.</translation>
    </message>
    <message>
        <source>&amp;Mute</source>
        <translation>&amp;Sustur</translation>
    </message>
    <message>
        <source>Mute user</source>
        <translation>Kullanıcıyı sustur</translation>
    </message>
    <message>
        <source>Mute or unmute the user on the server. Unmuting a deafened user will also undeafen them.</source>
        <translation>Kullanıcıyı sunucuda susturun ya da susturmasını kaldırın. Sağırlaştırılmış bir kullanıcının susturmasını kaldırmak onu sağırlıktan da çıkarır.</translation>
    </message>
    <message>
        <source>&amp;Ban...</source>
        <translation>&amp;Yasakla...</translation>
    </message>
    <message>
        <source>Kick and ban user (with reason)</source>
        <translation>Kullanıcıyı at ve yasakla (nedenle)</translation>
    </message>
    <message>
        <source>Kick and ban selected user from server. You&apos;ll be asked to specify a reason.</source>
        <translation>Seçili kullanıcıyı sunucudan at ve yasakla. Bir neden belirtmeniz istenir.</translation>
    </message>
    <message>
        <source>&amp;Deafen</source>
        <translation>&amp;Sağırlaştır</translation>
    </message>
    <message>
        <source>Deafen user</source>
        <translation>Kullanıcıyı sağırlaştır</translation>
    </message>
    <message>
        <source>Deafen or undeafen the user on the server. Deafening a user will also mute them.</source>
        <translation>Kullanıcıyı sunucuda sağırlaştırın ya da sağırlıktan çıkarın. Bir kullanıcıyı sağırlaştırmak onu susturur da.</translation>
    </message>
    <message>
        <source>Ig&amp;nore Messages</source>
        <translation>Mesajları &amp;Yok Say</translation>
    </message>
    <message>
        <source>Locally ignore user&apos;s text chat messages.</source>
        <translation>Kullanıcının metin sohbet mesajlarını yerel olarak yok say.</translation>
    </message>
    <message>
        <source>Silently drops all text messages from the user.</source>
        <translation>Kullanıcıdan gelen tüm metin mesajlarını sessizce atar.</translation>
    </message>
    <message>
        <source>&amp;Local Mute</source>
        <translation>&amp;Yerel Susturma</translation>
    </message>
    <message>
        <source>Mute user locally</source>
        <translation>Kullanıcıyı yerel olarak sustur</translation>
    </message>
    <message>
        <source>Mute or unmute the user locally. Use this on other users in the same room.</source>
        <translation>Kullanıcıyı yerel olarak susturun ya da susturmasını kaldırın. Bunu aynı odadaki diğer kullanıcılar için kullanın.</translation>
    </message>
    <message>
        <source>&amp;Send Message...</source>
        <translation>&amp;Mesaj Gönder...</translation>
    </message>
    <message>
        <source>Send a Text Message</source>
        <translation>Metin Mesajı Gönder</translation>
    </message>
    <message>
        <source>Sends a text message to another user.</source>
        <translation>Başka bir kullanıcıya metin mesajı gönderir.</translation>
    </message>
    <message>
        <source>Set Ni&amp;ckname...</source>
        <translation>&amp;Takma Ad Koy...</translation>
    </message>
    <message>
        <source>Set a local nickname</source>
        <translation>Yerel bir takma ad koy</translation>
    </message>
    <message>
        <source>Sets a nickname for the user that only you see.</source>
        <translation>Kullanıcıya yalnızca sizin gördüğünüz bir takma ad koyar.</translation>
    </message>
    <message>
        <source>&amp;Add...</source>
        <translation>&amp;Ekle...</translation>
    </message>
    <message>
        <source>Add new channel</source>
        <translation>Yeni kanal ekle</translation>
    </message>
    <message>
        <source>This adds a new sub-channel to the currently selected channel.</source>
        <translation>Bu, şu an seçili kanala yeni bir alt kanal ekler.</translation>
    </message>
    <message>
        <source>&amp;Remove...</source>
        <translation>&amp;Kaldır...</translation>
    </message>
    <message>
        <source>Remove channel</source>
        <translation>Kanalı kaldır</translation>
    </message>
    <message>
        <source>This removes a channel and all sub-channels.</source>
        <translation>Bu, bir kanalı ve tüm alt kanallarını kaldırır.</translation>
    </message>
    <message>
        <source>&amp;Edit...</source>
        <translation>&amp;Düzenle...</translation>
    </message>
    <message>
        <source>Edit Groups and ACL for channel</source>
        <translation>Kanalın Gruplarını ve ACL&apos;sini düzenle</translation>
    </message>
    <message>
        <source>This opens the Group and ACL dialog for the channel, to control permissions.</source>
        <translation>Bu, izinleri denetlemek için kanalın Grup ve ACL penceresini açar.</translation>
    </message>
    <message>
        <source>L&amp;ink</source>
        <translation>&amp;Bağla</translation>
    </message>
    <message>
        <source>Link your channel to another channel</source>
        <translation>Kanalınızı başka bir kanala bağlayın</translation>
    </message>
    <message>
        <source>This links your current channel to the selected channel, so users in both hear each other.</source>
        <translation>Bu, geçerli kanalınızı seçili kanala bağlar; böylece ikisindeki kullanıcılar birbirini duyar.</translation>
    </message>
    <message>
        <source>&amp;Unlink</source>
        <translation>&amp;Bağlantıyı Kaldır</translation>
    </message>
    <message>
        <source>Unlink your channel from another channel</source>
        <translation>Kanalınızın başka bir kanalla bağını kaldırın</translation>
    </message>
    <message>
        <source>This unlinks your current channel from the selected channel.</source>
        <translation>Bu, geçerli kanalınızın seçili kanalla bağını kaldırır.</translation>
    </message>
    <message>
        <source>U&amp;nlink All</source>
        <translation>Tüm &amp;Bağları Kaldır</translation>
    </message>
    <message>
        <source>Unlinks your channel from all linked channels.</source>
        <translation>Kanalınızın tüm bağlı kanallarla bağını kaldırır.</translation>
    </message>
    <message>
        <source>This unlinks your current channel from all linked channels.</source>
        <translation>Bu, geçerli kanalınızın tüm bağlı kanallarla bağını kaldırır.</translation>
    </message>
    <message>
        <source>&amp;Reset</source>
        <translation>&amp;Sıfırla</translation>
    </message>
    <message>
        <source>Reset audio preprocessor</source>
        <translation>Ses ön işlemcisini sıfırla</translation>
    </message>
    <message>
        <source>This will reset the audio preprocessor, including noise cancellation and voice activity detection.</source>
        <translation>Bu, gürültü giderme ve ses etkinliği algılama dahil ses ön işlemcisini sıfırlar.</translation>
    </message>
    <message>
        <source>M&amp;ute Self</source>
        <translation>Kendini &amp;Sustur</translation>
    </message>
    <message>
        <source>This will mute yourself. Others will not hear you.</source>
        <translation>Bu sizi susturur. Başkaları sizi duymaz.</translation>
    </message>
    <message>
        <source>D&amp;eafen Self</source>
        <translation>Kendini &amp;Sağırlaştır</translation>
    </message>
    <message>
        <source>This will deafen yourself: you hear no one and are muted as well.</source>
        <translation>Bu sizi sağırlaştırır: kimseyi duymazsınız ve ayrıca susturulursunuz.</translation>
    </message>
    <message>
        <source>&amp;Text-To-Speech</source>
        <translation>&amp;Metin Okuma</translation>
    </message>
    <message>
        <source>Toggle Text-To-Speech</source>
        <translation>Metin Okumayı Aç/Kapat</translation>
    </message>
    <message>
        <source>Enables or disables the text-to-speech engine.</source>
        <translation>Metin okuma motorunu açar ya da kapatır.</translation>
    </message>
    <message>
        <source>Audio &amp;Statistics</source>
        <translation>Ses &amp;İstatistikleri</translation>
    </message>
    <message>
        <source>Display audio statistics</source>
        <translation>Ses istatistiklerini göster</translation>
    </message>
    <message>
        <source>Pops up a small dialog with information about your current audio input.</source>
        <translation>Geçerli ses girişinizle ilgili bilgi içeren küçük bir pencere açar.</translation>
    </message>
    <message>
        <source>&amp;Unlink Plugins</source>
        <translation>Eklentilerin &amp;Bağını Kaldır</translation>
    </message>
    <message>
        <source>Forcibly unlink plugin</source>
        <translation>Eklentinin bağını zorla kaldır</translation>
    </message>
    <message>
        <source>This forces the current plugin to unlink, which is handy if it is reading completely wrong data.</source>
        <translation>Bu, geçerli eklentinin bağını zorla kaldırır; eklenti tamamen yanlış veri okuyorsa işe yarar.</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>&amp;Ayarlar</translation>
    </message>
    <message>
        <source>Configure Palvor</source>
        <translation>Palvor&apos;u Yapılandır</translation>
    </message>
    <message>
        <source>Allows you to change most settings for Palvor.</source>
        <translation>Palvor&apos;un çoğu ayarını değiştirmenizi sağlar.</translation>
    </message>
    <message>
        <source>Channel &amp;Filter</source>
        <translation>Kanal &amp;Süzgeci</translation>
    </message>
    <message>
        <source>Toggle the channel filter (Alt+F)</source>
        <translation>Kanal süzgecini aç/kapat (Alt+F)</translation>
    </message>
    <message>
        <source>Hides the channels the filter settings name from the tree.</source>
        <translation>Süzgeç ayarlarının adlandırdığı kanalları ağaçtan gizler.</translation>
    </message>
    <message>
        <source>&amp;Audio Wizard...</source>
        <translation>&amp;Ses Sihirbazı...</translation>
    </message>
    <message>
        <source>Start the audio configuration wizard</source>
        <translation>Ses yapılandırma sihirbazını başlat</translation>
    </message>
    <message>
        <source>This will guide you through the process of configuring your audio hardware.</source>
        <translation>Bu, ses donanımınızı yapılandırma sürecinde size yol gösterir.</translation>
    </message>
    <message>
        <source>Developer &amp;Console</source>
        <translation>Geliştirici &amp;Konsolu</translation>
    </message>
    <message>
        <source>Show the Developer Console</source>
        <translation>Geliştirici Konsolunu göster</translation>
    </message>
    <message>
        <source>Shows the developer console, where the program&apos;s debug log is kept.</source>
        <translation>Programın hata ayıklama günlüğünün tutulduğu geliştirici konsolunu gösterir.</translation>
    </message>
    <message>
        <source>Positional &amp;Audio Viewer</source>
        <translation>Konumsal &amp;Ses Görüntüleyici</translation>
    </message>
    <message>
        <source>Show the Positional Audio Viewer</source>
        <translation>Konumsal Ses Görüntüleyiciyi göster</translation>
    </message>
    <message>
        <source>Shows the positional data a plugin currently reports.</source>
        <translation>Bir eklentinin şu an bildirdiği konum verisini gösterir.</translation>
    </message>
    <message>
        <source>&amp;What&apos;s This?</source>
        <translation>&amp;Bu Nedir?</translation>
    </message>
    <message>
        <source>Enter What&apos;s This? mode</source>
        <translation>&quot;Bu Nedir?&quot; kipine gir</translation>
    </message>
    <message>
        <source>Click this to enter &quot;What&apos;s This?&quot; mode; then click on any control to get help about it.</source>
        <translation>&quot;Bu Nedir?&quot; kipine girmek için buna tıklayın; sonra herhangi bir denetime tıklayarak onunla ilgili yardım alın.</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;Hakkında</translation>
    </message>
    <message>
        <source>Information about Palvor</source>
        <translation>Palvor hakkında bilgi</translation>
    </message>
    <message>
        <source>Shows a small dialog with information and license for Palvor.</source>
        <translation>Palvor ile ilgili bilgi ve lisans içeren küçük bir pencere gösterir.</translation>
    </message>
    <message>
        <source>About &amp;Speex...</source>
        <translation>&amp;Speex Hakkında...</translation>
    </message>
    <message>
        <source>Information about Speex</source>
        <translation>Speex hakkında bilgi</translation>
    </message>
    <message>
        <source>Shows a small dialog with information about Speex.</source>
        <translation>Speex ile ilgili bilgi içeren küçük bir pencere gösterir.</translation>
    </message>
    <message>
        <source>About &amp;Qt</source>
        <translation>&amp;Qt Hakkında</translation>
    </message>
    <message>
        <source>Information about Qt</source>
        <translation>Qt hakkında bilgi</translation>
    </message>
    <message>
        <source>Shows a small dialog with information about Qt.</source>
        <translation>Qt ile ilgili bilgi içeren küçük bir pencere gösterir.</translation>
    </message>
    <message>
        <source>Check for &amp;Updates</source>
        <translation>&amp;Güncellemeleri Denetle</translation>
    </message>
    <message>
        <source>Check for new version of Palvor</source>
        <translation>Palvor&apos;un yeni sürümünü denetle</translation>
    </message>
    <message>
        <source>Connects to the Palvor webpage to check if a new version is available.</source>
        <translation>Yeni bir sürüm olup olmadığını denetlemek için Palvor web sayfasına bağlanır.</translation>
    </message>
    <message>
        <source>Sends a text message to a channel.</source>
        <translation>Bir kanala metin mesajı gönderir.</translation>
    </message>
    <message>
        <source>&amp;Copy URL</source>
        <translation>URL&apos;yi &amp;Kopyala</translation>
    </message>
    <message>
        <source>Copies a link to this channel to the clipboard.</source>
        <translation>Bu kanala bir bağlantıyı panoya kopyalar.</translation>
    </message>
    <message>
        <source>&amp;Minimal View</source>
        <translation>&amp;Küçük Görünüm</translation>
    </message>
    <message>
        <source>Toggle minimal window modes</source>
        <translation>Küçük pencere kiplerini aç/kapat</translation>
    </message>
    <message>
        <source>This will toggle minimal mode, where the log window and menu are hidden.</source>
        <translation>Bu, günlük penceresinin ve menünün gizlendiği küçük kipi açar/kapatır.</translation>
    </message>
    <message>
        <source>Hide Frame</source>
        <translation>Çerçeveyi Gizle</translation>
    </message>
    <message>
        <source>Toggle showing frame on minimal window</source>
        <translation>Küçük pencerede çerçeve göstermeyi aç/kapat</translation>
    </message>
    <message>
        <source>This will toggle whether the minimal window should have a frame for moving and resizing.</source>
        <translation>Bu, küçük pencerenin taşıma ve boyutlandırma için bir çerçevesi olup olmayacağını değiştirir.</translation>
    </message>
    <message>
        <source>&amp;Certificate Wizard...</source>
        <translation>&amp;Sertifika Sihirbazı...</translation>
    </message>
    <message>
        <source>Configure certificates for strong authentication</source>
        <translation>Güçlü kimlik doğrulama için sertifikaları yapılandırın</translation>
    </message>
    <message>
        <source>This starts the wizard for creating, importing and exporting certificates for authentication against servers.</source>
        <translation>Bu, sunucularda kimlik doğrulama için sertifika oluşturma, içe aktarma ve dışa aktarma sihirbazını başlatır.</translation>
    </message>
    <message>
        <source>Re&amp;gister...</source>
        <translation>&amp;Kaydol...</translation>
    </message>
    <message>
        <source>Register user on server</source>
        <translation>Kullanıcıyı sunucuya kaydet</translation>
    </message>
    <message>
        <source>This will permanently register the user on the server.</source>
        <translation>Bu, kullanıcıyı sunucuya kalıcı olarak kaydeder.</translation>
    </message>
    <message>
        <source>Add &amp;Friend</source>
        <translation>&amp;Arkadaş Ekle</translation>
    </message>
    <message>
        <source>Adds a user as your friend.</source>
        <translation>Bir kullanıcıyı arkadaşınız olarak ekler.</translation>
    </message>
    <message>
        <source>This will add the user as a friend, so you can recognize him on this and other servers.</source>
        <translation>Bu, kullanıcıyı arkadaş olarak ekler; böylece onu bu ve diğer sunucularda tanıyabilirsiniz.</translation>
    </message>
    <message>
        <source>&amp;Remove Friend</source>
        <translation>Arkadaşı &amp;Kaldır</translation>
    </message>
    <message>
        <source>Removes a user from your friends.</source>
        <translation>Bir kullanıcıyı arkadaşlarınızdan çıkarır.</translation>
    </message>
    <message>
        <source>This will remove a user from your friends list.</source>
        <translation>Bu, bir kullanıcıyı arkadaş listenizden çıkarır.</translation>
    </message>
    <message>
        <source>&amp;Update Friend</source>
        <translation>Arkadaşı &amp;Güncelle</translation>
    </message>
    <message>
        <source>Update name of your friend.</source>
        <translation>Arkadaşınızın adını güncelleyin.</translation>
    </message>
    <message>
        <source>Your friend uses a different name than what is in your database. This will update the name.</source>
        <translation>Arkadaşınız veritabanınızdakinden farklı bir ad kullanıyor. Bu, adı günceller.</translation>
    </message>
    <message>
        <source>Registered &amp;Users</source>
        <translation>Kayıtlı &amp;Kullanıcılar</translation>
    </message>
    <message>
        <source>Edit registered users list</source>
        <translation>Kayıtlı kullanıcılar listesini düzenle</translation>
    </message>
    <message>
        <source>This opens the editor for registered users, which allows you to change their name or unregister them.</source>
        <translation>Bu, kayıtlı kullanıcıların adını değiştirmenizi ya da kayıtlarını silmenizi sağlayan düzenleyiciyi açar.</translation>
    </message>
    <message>
        <source>Change &amp;Avatar...</source>
        <translation>&amp;Avatarı Değiştir...</translation>
    </message>
    <message>
        <source>Change your avatar image on this server</source>
        <translation>Bu sunucudaki avatar resminizi değiştirin</translation>
    </message>
    <message>
        <source>&amp;Access Tokens</source>
        <translation>&amp;Erişim Belirteçleri</translation>
    </message>
    <message>
        <source>Add or remove text-based access tokens</source>
        <translation>Metin tabanlı erişim belirteçleri ekle ya da kaldır</translation>
    </message>
    <message>
        <source>Remo&amp;ve Avatar</source>
        <translation>Avatarı &amp;Kaldır</translation>
    </message>
    <message>
        <source>Remove currently defined avatar image.</source>
        <translation>Şu anki avatar resmini kaldır.</translation>
    </message>
    <message>
        <source>Reset Commen&amp;t...</source>
        <translation>&amp;Yorumu Sıfırla...</translation>
    </message>
    <message>
        <source>Reset the comment of the selected user.</source>
        <translation>Seçili kullanıcının yorumunu sıfırla.</translation>
    </message>
    <message>
        <source>Remo&amp;ve Avatar...</source>
        <translation>Avatarı &amp;Kaldır...</translation>
    </message>
    <message>
        <source>Remove the avatar of the selected user.</source>
        <translation>Seçili kullanıcının avatarını kaldır.</translation>
    </message>
    <message>
        <source>&amp;Join</source>
        <translation>&amp;Katıl</translation>
    </message>
    <message>
        <source>&amp;Hide When Filtering</source>
        <translation>Süzerken &amp;Gizle</translation>
    </message>
    <message>
        <source>&amp;Pin When Filtering</source>
        <translation>Süzerken &amp;Sabitle</translation>
    </message>
    <message>
        <source>Vie&amp;w Comment</source>
        <translation>Yorumu &amp;Görüntüle</translation>
    </message>
    <message>
        <source>View comment in editor</source>
        <translation>Yorumu düzenleyicide görüntüle</translation>
    </message>
    <message>
        <source>Query server for connection information for user</source>
        <translation>Sunucuya kullanıcının bağlantı bilgisini sor</translation>
    </message>
    <message>
        <source>&amp;Change Comment...</source>
        <translation>Yorumu &amp;Değiştir...</translation>
    </message>
    <message>
        <source>Change your own comment</source>
        <translation>Kendi yorumunuzu değiştirin</translation>
    </message>
    <message>
        <source>Register yourself on the server</source>
        <translation>Kendinizi sunucuya kaydedin</translation>
    </message>
    <message>
        <source>&amp;Priority Speaker</source>
        <translation>&amp;Öncelikli Konuşmacı</translation>
    </message>
    <message>
        <source>&amp;Record...</source>
        <translation>&amp;Kaydet...</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Göster</translation>
    </message>
    <message>
        <source>Shows the main Palvor window.</source>
        <translation>Ana Palvor penceresini gösterir.</translation>
    </message>
    <message>
        <source>&amp;Listen To Channel</source>
        <translation>Kanalı &amp;Dinle</translation>
    </message>
    <message>
        <source>Listen to this channel without joining it</source>
        <translation>Bu kanala katılmadan onu dinle</translation>
    </message>
    <message>
        <source>Talking &amp;UI</source>
        <translation>Konuşanlar &amp;Penceresi</translation>
    </message>
    <message>
        <source>Toggles the visibility of the TalkingUI.</source>
        <translation>Konuşanlar Penceresinin görünürlüğünü açar/kapatır.</translation>
    </message>
    <message>
        <source>&amp;Join User&apos;s Channel</source>
        <translation>Kullanıcının Kanalına &amp;Katıl</translation>
    </message>
    <message>
        <source>Joins the channel of this user.</source>
        <translation>Bu kullanıcının kanalına katılır.</translation>
    </message>
    <message>
        <source>M&amp;ove To Own Channel</source>
        <translation>Kendi Kanalına &amp;Taşı</translation>
    </message>
    <message>
        <source>Moves this user to your current channel.</source>
        <translation>Bu kullanıcıyı geçerli kanalınıza taşır.</translation>
    </message>
    <message>
        <source>Disable Te&amp;xt-To-Speech</source>
        <translation>Metin &amp;Okumayı Kapat</translation>
    </message>
    <message>
        <source>Locally disable Text-To-Speech for this user&apos;s text chat messages.</source>
        <translation>Bu kullanıcının metin sohbet mesajları için metin okumayı yerel olarak kapat.</translation>
    </message>
    <message>
        <source>Silently disables Text-To-Speech for all text messages from the user.</source>
        <translation>Kullanıcıdan gelen tüm metin mesajları için metin okumayı sessizce kapatır.</translation>
    </message>
    <message>
        <source>&amp;Search...</source>
        <translation>&amp;Ara...</translation>
    </message>
    <message>
        <source>Search for a user or channel (Ctrl+F)</source>
        <translation>Bir kullanıcı ya da kanal arayın (Ctrl+F)</translation>
    </message>
    <message>
        <source>Activity log</source>
        <translation>Etkinlik günlüğü</translation>
    </message>
    <message>
        <source>This shows all recent activity. Connecting to servers, errors and information messages all show up here.&lt;br /&gt;To configure exactly which messages show up here, use the &lt;b&gt;Settings&lt;/b&gt; command from the menu.</source>
        <translation>Bu, son etkinliklerin tümünü gösterir. Sunuculara bağlanma, hatalar ve bilgi mesajları hep burada görünür.&lt;br /&gt;Burada tam olarak hangi mesajların görüneceğini yapılandırmak için menüden &lt;b&gt;Ayarlar&lt;/b&gt; komutunu kullanın.</translation>
    </message>
    <message>
        <source>Enter chat message</source>
        <translation>Sohbet mesajı girin</translation>
    </message>
    <message>
        <source>This is the chatbar&lt;br /&gt;If you enter text here and then press enter the text will be sent to the user or channel that was selected. If nothing is selected the message will be sent to your current channel.</source>
        <translation>Bu sohbet çubuğudur&lt;br /&gt;Buraya metin girip Enter&apos;a basarsanız metin seçili kullanıcıya ya da kanala gönderilir. Hiçbir şey seçili değilse mesaj geçerli kanalınıza gönderilir.</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Günlük</translation>
    </message>
    <message>
        <source>Chatbar</source>
        <translation>Sohbet çubuğu</translation>
    </message>
    <message>
        <source>Icon Toolbar</source>
        <translation>Simge Araç Çubuğu</translation>
    </message>
    <message>
        <source>You are currently in minimal view but not connected to a server. Use the context menu to connect to a server or disable minimal view.</source>
        <translation>Şu an küçük görünümdesiniz ama bir sunucuya bağlı değilsiniz. Bir sunucuya bağlanmak ya da küçük görünümü kapatmak için bağlam menüsünü kullanın.</translation>
    </message>
    <message>
        <source>S&amp;erver</source>
        <translation>S&amp;unucu</translation>
    </message>
    <message>
        <source>&amp;Self</source>
        <translation>&amp;Kendim</translation>
    </message>
    <message>
        <source>C&amp;onfigure</source>
        <translation>&amp;Yapılandır</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Yardım</translation>
    </message>
    <message>
        <source>Save Image As...</source>
        <translation>Resmi Farklı Kaydet...</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Temizle</translation>
    </message>
    <message>
        <source>Save Image File</source>
        <translation>Resim Dosyasını Kaydet</translation>
    </message>
    <message>
        <source>Could not save image: %1</source>
        <translation>Resim kaydedilemedi: %1</translation>
    </message>
    <message>
        <source>Choose image file</source>
        <translation>Resim dosyası seçin</translation>
    </message>
    <message>
        <source>Could not open file for reading.</source>
        <translation>Dosya okumak için açılamadı.</translation>
    </message>
    <message>
        <source>Image format not recognized.</source>
        <translation>Resim biçimi tanınmadı.</translation>
    </message>
    <message>
        <source>About Qt</source>
        <translation>Qt Hakkında</translation>
    </message>
    <message>
        <source>The image is %1 × %2 pixels; an avatar may be at most %3 × %3 pixels.</source>
        <translation>Resim %1 × %2 piksel; bir avatar en fazla %3 × %3 piksel olabilir.</translation>
    </message>
    <message>
        <source>Push and hold this button to send voice.</source>
        <translation>Ses göndermek için bu düğmeye basılı tutun.</translation>
    </message>
    <message>
        <source>This configures the push-to-talk button, and as long as you hold this button down, you will transmit voice.</source>
        <translation>Bu, bas-konuş düğmesini yapılandırır; bu düğmeyi basılı tuttuğunuz sürece ses iletirsiniz.</translation>
    </message>
    <message>
        <source>Set self-mute status.</source>
        <translation>Kendini susturma durumunu ayarla.</translation>
    </message>
    <message>
        <source>This will set or toggle your muted status. If you turn this off, you will also disable self-deafen.</source>
        <translation>Bu, susturulmuş durumunuzu ayarlar ya da değiştirir. Bunu kapatırsanız kendinizi sağırlaştırmayı da kapatırsınız.</translation>
    </message>
    <message>
        <source>Set self-deafen status.</source>
        <translation>Kendini sağırlaştırma durumunu ayarla.</translation>
    </message>
    <message>
        <source>This will set or toggle your deafened status. If you turn this on, you will also enable self-mute.</source>
        <translation>Bu, sağırlaştırılmış durumunuzu ayarlar ya da değiştirir. Bunu açarsanız kendinizi susturmayı da açarsınız.</translation>
    </message>
    <message>
        <source>Use in conjunction with Whisper to.</source>
        <translation>Fısıltı ile birlikte şunun için kullanın:</translation>
    </message>
    <message>
        <source>Toggles listening to the given channel.</source>
        <translation>Verilen kanalı dinlemeyi açar/kapatır.</translation>
    </message>
    <message>
        <source>&lt;center&gt;Type message to user &apos;%1&apos; here&lt;/center&gt;</source>
        <translation>&lt;center&gt;&apos;%1&apos; kullanıcısına mesajı buraya yazın&lt;/center&gt;</translation>
    </message>
    <message>
        <source>&lt;center&gt;Type message to channel &apos;%1&apos; here&lt;/center&gt;</source>
        <translation>&lt;center&gt;&apos;%1&apos; kanalına mesajı buraya yazın&lt;/center&gt;</translation>
    </message>
    <message>
        <source>Transmit Mode set to Continuous</source>
        <translation>İletim kipi Sürekli olarak ayarlandı</translation>
    </message>
    <message>
        <source>Transmit Mode set to Voice Activity</source>
        <translation>İletim kipi Ses Etkinliği olarak ayarlandı</translation>
    </message>
    <message>
        <source>Transmit Mode set to Push-to-Talk</source>
        <translation>İletim kipi Bas-Konuş olarak ayarlandı</translation>
    </message>
    <message>
        <source>That sound was the mute cue. It activates when you speak while muted. Would you like to keep it enabled?</source>
        <translation>Bu ses susturma uyarısıydı. Susturulmuşken konuştuğunuzda çalar. Açık kalsın mı?</translation>
    </message>
    <message>
        <source>The provided URL uses an invalid version format: &quot;%1&quot;</source>
        <translation>Verilen URL geçersiz bir sürüm biçimi kullanıyor: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>This version of Palvor can&apos;t handle URLs for Palvor version %1</source>
        <translation>Palvor&apos;un bu sürümü, Palvor %1 sürümü için URL&apos;leri işleyemiyor</translation>
    </message>
    <message>
        <source>Connecting to %1</source>
        <translation>%1 sunucusuna bağlanılıyor</translation>
    </message>
    <message>
        <source>Enter username</source>
        <translation>Kullanıcı adı girin</translation>
    </message>
    <message>
        <source>You are connected to %1:%2. Disconnect and connect to %3:%4?</source>
        <translation>%1:%2 sunucusuna bağlısınız. Bağlantı kesilip %3:%4 sunucusuna bağlanılsın mı?</translation>
    </message>
    <message>
        <source>Register yourself as %1</source>
        <translation>Kendinizi %1 olarak kaydedin</translation>
    </message>
    <message>
        <source>&lt;p&gt;You are about to register yourself on this server. This action cannot be undone, and your username cannot be changed once this is done. You will forever be known as &apos;%1&apos; on this server.&lt;/p&gt;&lt;p&gt;Are you sure you want to register yourself?&lt;/p&gt;</source>
        <translation>&lt;p&gt;Kendinizi bu sunucuya kaydetmek üzeresiniz. Bu işlem geri alınamaz ve bundan sonra kullanıcı adınız değiştirilemez. Bu sunucuda sonsuza dek &apos;%1&apos; olarak tanınacaksınız.&lt;/p&gt;&lt;p&gt;Kendinizi kaydetmek istediğinizden emin misiniz?&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Register user %1</source>
        <translation>%1 kullanıcısını kaydet</translation>
    </message>
    <message>
        <source>&lt;p&gt;You are about to register %1 on the server. This action cannot be undone, the username cannot be changed, and as a registered user, %1 will have access to the server even if you change the server password.&lt;/p&gt;&lt;p&gt;From this point on, %1 will be authenticated with the certificate currently in use.&lt;/p&gt;&lt;p&gt;Are you sure you want to register %1?&lt;/p&gt;</source>
        <translation>&lt;p&gt;%1 kullanıcısını sunucuya kaydetmek üzeresiniz. Bu işlem geri alınamaz, kullanıcı adı değiştirilemez ve kayıtlı bir kullanıcı olarak %1, sunucu parolasını değiştirseniz bile sunucuya erişebilir.&lt;/p&gt;&lt;p&gt;Bundan sonra %1, şu anda kullanılan sertifikayla doğrulanacak.&lt;/p&gt;&lt;p&gt;%1 kullanıcısını kaydetmek istediğinizden emin misiniz?&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Banning user %1</source>
        <translation>%1 kullanıcısı yasaklanıyor</translation>
    </message>
    <message>
        <source>Kicking user %1</source>
        <translation>%1 kullanıcısı atılıyor</translation>
    </message>
    <message>
        <source>Enter reason</source>
        <translation>Neden girin</translation>
    </message>
    <message>
        <source>Are you sure you want to reset the comment of user %1?</source>
        <translation>%1 kullanıcısının yorumunu sıfırlamak istediğinizden emin misiniz?</translation>
    </message>
    <message>
        <source>Are you sure you want to reset the avatar of user %1?</source>
        <translation>%1 kullanıcısının avatarını sıfırlamak istediğinizden emin misiniz?</translation>
    </message>
    <message>
        <source>Server instructed us to use an audio codec different from Opus, which is no longer supported. Disconnecting...</source>
        <translation>Sunucu artık desteklenmeyen, Opus&apos;tan farklı bir ses kodlayıcısı kullanmamızı istedi. Bağlantı kesiliyor...</translation>
    </message>
    <message>
        <source>Welcome message: %1</source>
        <translation>Karşılama mesajı: %1</translation>
    </message>
    <message>
        <source>Your account information can not be verified currently. Please try again later</source>
        <translation>Hesap bilginiz şu an doğrulanamıyor. Lütfen daha sonra yeniden deneyin</translation>
    </message>
    <message>
        <source>Server connection rejected: %1.</source>
        <translation>Sunucu bağlantısı reddedildi: %1.</translation>
    </message>
    <message>
        <source>Server sync protocol violation. No user profile received.</source>
        <translation>Sunucu eşzamanlama protokolü ihlali. Kullanıcı profili alınmadı.</translation>
    </message>
    <message>
        <source>Palvor: %1</source>
        <translation>Palvor: %1</translation>
    </message>
    <message>
        <source>The server requests minimum client version %1</source>
        <translation>Sunucu en az %1 istemci sürümünü istiyor</translation>
    </message>
    <message>
        <source>The server requests positional audio be enabled.</source>
        <translation>Sunucu konumsal sesin açılmasını istiyor.</translation>
    </message>
    <message>
        <source>The server requests positional audio be disabled.</source>
        <translation>Sunucu konumsal sesin kapatılmasını istiyor.</translation>
    </message>
    <message>
        <source>The server requests Push-to-Talk be enabled.</source>
        <translation>Sunucu bas-konuşun açılmasını istiyor.</translation>
    </message>
    <message>
        <source>The server requests Push-to-Talk be disabled.</source>
        <translation>Sunucu bas-konuşun kapatılmasını istiyor.</translation>
    </message>
    <message>
        <source>Protocol violation. Server sent remove for occupied channel.</source>
        <translation>Protokol ihlali. Sunucu dolu bir kanal için kaldırma gönderdi.</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Server</source>
        <comment>message from</comment>
        <translation>Sunucu</translation>
    </message>
    <message>
        <source>Tree</source>
        <translation>Ağaç</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Private</source>
        <translation>Özel</translation>
    </message>
    <message>
        <source>(%1) %2</source>
        <translation>(%1) %2</translation>
    </message>
    <message>
        <source>Message from %1</source>
        <translation>%1 kullanıcısından mesaj</translation>
    </message>
    <message>
        <source>You need a certificate to perform this operation.</source>
        <translation>Bu işlemi yapmak için bir sertifikanız olmalı.</translation>
    </message>
    <message>
        <source>%1 does not have a certificate.</source>
        <translation>%1 kullanıcısının sertifikası yok.</translation>
    </message>
    <message>
        <source>Unable to %1 into %2 - Adding the respective access (password) token might grant you access.</source>
        <translation>%2 içinde %1 yapılamıyor - İlgili erişim (parola) belirtecini eklemek size erişim sağlayabilir.</translation>
    </message>
    <message>
        <source>You were denied %1 privileges in %2.</source>
        <translation>Size %2 içinde %1 yetkisi verilmedi.</translation>
    </message>
    <message>
        <source>%3 was denied %1 privileges in %2.</source>
        <translation>%3 kullanıcısına %2 içinde %1 yetkisi verilmedi.</translation>
    </message>
    <message>
        <source>Denied: Cannot modify SuperUser.</source>
        <translation>Reddedildi: SuperUser değiştirilemez.</translation>
    </message>
    <message>
        <source>Denied: Invalid channel name.</source>
        <translation>Reddedildi: Geçersiz kanal adı.</translation>
    </message>
    <message>
        <source>Denied: Text message too long.</source>
        <translation>Reddedildi: Metin mesajı çok uzun.</translation>
    </message>
    <message>
        <source>Denied: Operation not permitted in temporary channel.</source>
        <translation>Reddedildi: Bu işleme geçici kanalda izin verilmez.</translation>
    </message>
    <message>
        <source>Invalid username: %1.</source>
        <translation>Geçersiz kullanıcı adı: %1.</translation>
    </message>
    <message>
        <source>Invalid username.</source>
        <translation>Geçersiz kullanıcı adı.</translation>
    </message>
    <message>
        <source>Channel is full.</source>
        <translation>Kanal dolu.</translation>
    </message>
    <message>
        <source>Channel nesting limit reached.</source>
        <translation>Kanal iç içe geçme sınırına ulaşıldı.</translation>
    </message>
    <message>
        <source>Channel count limit reached. Need to delete channels before creating new ones.</source>
        <translation>Kanal sayısı sınırına ulaşıldı. Yeni kanal oluşturmadan önce kanal silmeniz gerekiyor.</translation>
    </message>
    <message>
        <source>No more listeners allowed in this channel.</source>
        <translation>Bu kanalda daha fazla dinleyiciye izin verilmiyor.</translation>
    </message>
    <message>
        <source>You are not allowed to listen to more channels than you currently are.</source>
        <translation>Şu an dinlediğinizden daha fazla kanalı dinlemenize izin verilmiyor.</translation>
    </message>
    <message>
        <source>Denied: %1.</source>
        <translation>Reddedildi: %1.</translation>
    </message>
    <message>
        <source>Permission denied.</source>
        <translation>İzin reddedildi.</translation>
    </message>
    <message>
        <source>%1 connected and entered channel.</source>
        <translation>%1 bağlandı ve kanala girdi.</translation>
    </message>
    <message>
        <source>%1 connected.</source>
        <translation>%1 bağlandı.</translation>
    </message>
    <message>
        <source>%1 renamed to %2.</source>
        <translation>%1, %2 olarak yeniden adlandırıldı.</translation>
    </message>
    <message>
        <source>%1 renamed to %2 by %3.</source>
        <translation>%1, %3 tarafından %2 olarak yeniden adlandırıldı.</translation>
    </message>
    <message>
        <source>You joined %1.</source>
        <translation>%1 kanalına katıldınız.</translation>
    </message>
    <message>
        <source>You were moved to %1 by %2.</source>
        <translation>%2 tarafından %1 kanalına taşındınız.</translation>
    </message>
    <message>
        <source>You moved %1 to %2.</source>
        <translation>%1 kullanıcısını %2 kanalına taşıdınız.</translation>
    </message>
    <message>
        <source>%1 entered channel.</source>
        <translation>%1 kanala girdi.</translation>
    </message>
    <message>
        <source>%1 moved to %2.</source>
        <translation>%1, %2 kanalına taşındı.</translation>
    </message>
    <message>
        <source>%1 moved in from %2 by %3.</source>
        <translation>%1, %3 tarafından %2 kanalından içeri taşındı.</translation>
    </message>
    <message>
        <source>%1 moved to %2 by %3.</source>
        <translation>%1, %3 tarafından %2 kanalına taşındı.</translation>
    </message>
    <message>
        <source>%1 is recording</source>
        <translation>%1 kayıt yapıyor</translation>
    </message>
    <message>
        <source>You started listening to %1</source>
        <translation>%1 kanalını dinlemeye başladınız</translation>
    </message>
    <message>
        <source>%1 started listening to your channel</source>
        <translation>%1 kanalınızı dinlemeye başladı</translation>
    </message>
    <message>
        <source>You stopped listening to %1</source>
        <translation>%1 kanalını dinlemeyi bıraktınız</translation>
    </message>
    <message>
        <source>%1 stopped listening to your channel</source>
        <translation>%1 kanalınızı dinlemeyi bıraktı</translation>
    </message>
    <message>
        <source>%1 is now muted and deafened.</source>
        <translation>%1 artık susturuldu ve sağırlaştırıldı.</translation>
    </message>
    <message>
        <source>%1 is now muted.</source>
        <translation>%1 artık susturuldu.</translation>
    </message>
    <message>
        <source>%1 is now unmuted.</source>
        <translation>%1 artık susturulmuyor.</translation>
    </message>
    <message>
        <source>Recording started</source>
        <translation>Kayıt başladı</translation>
    </message>
    <message>
        <source>Recording stopped</source>
        <translation>Kayıt durdu</translation>
    </message>
    <message>
        <source>%1 started recording.</source>
        <translation>%1 kayda başladı.</translation>
    </message>
    <message>
        <source>%1 stopped recording.</source>
        <translation>%1 kaydı durdurdu.</translation>
    </message>
    <message>
        <source>You revoked your priority speaker status.</source>
        <translation>Öncelikli konuşmacı durumunuzu kaldırdınız.</translation>
    </message>
    <message>
        <source>You assumed priority speaker status.</source>
        <translation>Öncelikli konuşmacı durumunu üstlendiniz.</translation>
    </message>
    <message>
        <source>You revoked priority speaker status for %1.</source>
        <translation>%1 kullanıcısının öncelikli konuşmacı durumunu kaldırdınız.</translation>
    </message>
    <message>
        <source>You gave priority speaker status to %1.</source>
        <translation>%1 kullanıcısına öncelikli konuşmacı durumu verdiniz.</translation>
    </message>
    <message>
        <source>%1 revoked your priority speaker status.</source>
        <translation>%1 öncelikli konuşmacı durumunuzu kaldırdı.</translation>
    </message>
    <message>
        <source>%1 gave you priority speaker status.</source>
        <translation>%1 size öncelikli konuşmacı durumu verdi.</translation>
    </message>
    <message>
        <source>%1 revoked own priority speaker status.</source>
        <translation>%1 kendi öncelikli konuşmacı durumunu kaldırdı.</translation>
    </message>
    <message>
        <source>%1 assumed priority speaker status.</source>
        <translation>%1 öncelikli konuşmacı durumunu üstlendi.</translation>
    </message>
    <message>
        <source>%1 revoked priority speaker status for %2.</source>
        <translation>%1, %2 kullanıcısının öncelikli konuşmacı durumunu kaldırdı.</translation>
    </message>
    <message>
        <source>%1 gave priority speaker status to %2.</source>
        <translation>%1, %2 kullanıcısına öncelikli konuşmacı durumu verdi.</translation>
    </message>
    <message>
        <source>You were muted and deafened by %1.</source>
        <translation>%1 tarafından susturuldunuz ve sağırlaştırıldınız.</translation>
    </message>
    <message>
        <source>You were unmuted and undeafened by %1.</source>
        <translation>%1 tarafından susturmanız ve sağırlığınız kaldırıldı.</translation>
    </message>
    <message>
        <source>You were muted by %1.</source>
        <translation>%1 tarafından susturuldunuz.</translation>
    </message>
    <message>
        <source>You were unmuted by %1.</source>
        <translation>%1 tarafından susturmanız kaldırıldı.</translation>
    </message>
    <message>
        <source>You were undeafened by %1.</source>
        <translation>%1 tarafından sağırlıktan çıkarıldınız.</translation>
    </message>
    <message>
        <source>You were suppressed.</source>
        <translation>Bastırıldınız.</translation>
    </message>
    <message>
        <source>You were unsuppressed.</source>
        <translation>Bastırmadan çıkarıldınız.</translation>
    </message>
    <message>
        <source>You were unsuppressed by %1.</source>
        <translation>%1 tarafından bastırmadan çıkarıldınız.</translation>
    </message>
    <message>
        <source>You muted and deafened %1.</source>
        <translation>%1 kullanıcısını susturup sağırlaştırdınız.</translation>
    </message>
    <message>
        <source>You unmuted and undeafened %1.</source>
        <translation>%1 kullanıcısının susturmasını ve sağırlığını kaldırdınız.</translation>
    </message>
    <message>
        <source>You muted %1.</source>
        <translation>%1 kullanıcısını susturdunuz.</translation>
    </message>
    <message>
        <source>You unmuted %1.</source>
        <translation>%1 kullanıcısının susturmasını kaldırdınız.</translation>
    </message>
    <message>
        <source>You undeafened %1.</source>
        <translation>%1 kullanıcısını sağırlıktan çıkardınız.</translation>
    </message>
    <message>
        <source>You suppressed %1.</source>
        <translation>%1 kullanıcısını bastırdınız.</translation>
    </message>
    <message>
        <source>You unsuppressed %1.</source>
        <translation>%1 kullanıcısını bastırmaktan çıkardınız.</translation>
    </message>
    <message>
        <source>%1 muted and deafened by %2.</source>
        <translation>%1, %2 tarafından susturuldu ve sağırlaştırıldı.</translation>
    </message>
    <message>
        <source>%1 unmuted and undeafened by %2.</source>
        <translation>%1, %2 tarafından susturmadan ve sağırlıktan çıkarıldı.</translation>
    </message>
    <message>
        <source>%1 muted by %2.</source>
        <translation>%1, %2 tarafından susturuldu.</translation>
    </message>
    <message>
        <source>%1 unmuted by %2.</source>
        <translation>%1, %2 tarafından susturmadan çıkarıldı.</translation>
    </message>
    <message>
        <source>%1 undeafened by %2.</source>
        <translation>%1, %2 tarafından sağırlıktan çıkarıldı.</translation>
    </message>
    <message>
        <source>%1 suppressed by %2.</source>
        <translation>%1, %2 tarafından bastırıldı.</translation>
    </message>
    <message>
        <source>%1 unsuppressed by %2.</source>
        <translation>%1, %2 tarafından bastırmadan çıkarıldı.</translation>
    </message>
    <message>
        <source>You were kicked and banned from the server by %1: %2.</source>
        <translation>%1 tarafından sunucudan atıldınız ve yasaklandınız: %2.</translation>
    </message>
    <message>
        <source>You were kicked from the server by %1: %2.</source>
        <translation>%1 tarafından sunucudan atıldınız: %2.</translation>
    </message>
    <message>
        <source>%3 was kicked and banned from the server by %1: %2.</source>
        <translation>%3, %1 tarafından sunucudan atıldı ve yasaklandı: %2.</translation>
    </message>
    <message>
        <source>%3 was kicked from the server by %1: %2.</source>
        <translation>%3, %1 tarafından sunucudan atıldı: %2.</translation>
    </message>
    <message>
        <source>%1 left channel and disconnected.</source>
        <translation>%1 kanaldan ayrıldı ve bağlantıyı kesti.</translation>
    </message>
    <message>
        <source>%1 disconnected.</source>
        <translation>%1 bağlantıyı kesti.</translation>
    </message>
</context>
<context>
    <name>NetworkConfig</name>
    <message>
        <source>Network</source>
        <translation>Ağ</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Bağlantı</translation>
    </message>
    <message>
        <source>Force TCP mode</source>
        <translation>TCP kipini zorla</translation>
    </message>
    <message>
        <source>Use TCP compatibility mode</source>
        <translation>TCP uyumluluk kipini kullan</translation>
    </message>
    <message>
        <source>Sends voice over the TCP control connection only. This costs more bandwidth and every lost packet causes an audible gap, so use it only when UDP does not get through.</source>
        <translation>Sesi yalnızca TCP denetim bağlantısı üzerinden gönderir. Bu daha çok bant genişliği harcar ve kaybolan her paket duyulur bir boşluğa yol açar; bu yüzden bunu yalnızca UDP geçemiyorsa kullanın.</translation>
    </message>
    <message>
        <source>Use Quality of Service</source>
        <translation>Hizmet Kalitesi (QoS) kullan</translation>
    </message>
    <message>
        <source>Enable QoS to prioritize packets</source>
        <translation>Paketlere öncelik vermek için QoS&apos;u etkinleştir</translation>
    </message>
    <message>
        <source>This will enable QoS, which will attempt to prioritize voice packets over other traffic.</source>
        <translation>Bu, ses paketlerine diğer trafiğe göre öncelik vermeye çalışan QoS&apos;u açar.</translation>
    </message>
    <message>
        <source>Reconnect automatically</source>
        <translation>Kendiliğinden yeniden bağlan</translation>
    </message>
    <message>
        <source>Reconnect when disconnected</source>
        <translation>Bağlantı kesilince yeniden bağlan</translation>
    </message>
    <message>
        <source>When a connection fails or ends, Palvor tries again after 10 seconds.</source>
        <translation>Bir bağlantı başarısız olunca ya da bitince Palvor 10 saniye sonra yeniden dener.</translation>
    </message>
    <message>
        <source>Reconnect to last server on startup</source>
        <translation>Başlangıçta son sunucuya yeniden bağlan</translation>
    </message>
    <message>
        <source>Reconnect to last used server when starting Palvor</source>
        <translation>Palvor başlarken son kullanılan sunucuya yeniden bağlan</translation>
    </message>
    <message>
        <source>Suppress certificate and password storage</source>
        <translation>Sertifika ve parola saklamayı engelle</translation>
    </message>
    <message>
        <source>Don&apos;t send certificate to server and don&apos;t save passwords. (Not saved).</source>
        <translation>Sunucuya sertifika gönderme ve parolaları kaydetme. (Kaydedilmez).</translation>
    </message>
    <message>
        <source>No certificate is presented to servers and no password is remembered. This option is meant for testing and is not saved.</source>
        <translation>Sunuculara sertifika sunulmaz ve hiçbir parola hatırlanmaz. Bu seçenek sınama içindir ve kaydedilmez.</translation>
    </message>
    <message>
        <source>Proxy</source>
        <translation>Vekil Sunucu</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Tür</translation>
    </message>
    <message>
        <source>Direct connection</source>
        <translation>Doğrudan bağlantı</translation>
    </message>
    <message>
        <source>HTTP(S) proxy</source>
        <translation>HTTP(S) vekil sunucusu</translation>
    </message>
    <message>
        <source>SOCKS5 proxy</source>
        <translation>SOCKS5 vekil sunucusu</translation>
    </message>
    <message>
        <source>Type of proxy to connect through</source>
        <translation>Bağlanırken kullanılacak vekil sunucu türü</translation>
    </message>
    <message>
        <source>Proxy type</source>
        <translation>Vekil sunucu türü</translation>
    </message>
    <message>
        <source>All outgoing connections go through this proxy. Voice then travels over the TCP control connection, as in TCP mode.</source>
        <translation>Tüm giden bağlantılar bu vekil sunucudan geçer. Ses de TCP kipinde olduğu gibi TCP denetim bağlantısı üzerinden gider.</translation>
    </message>
    <message>
        <source>Hostname</source>
        <translation>Ana makine adı</translation>
    </message>
    <message>
        <source>Hostname of the proxy</source>
        <translation>Vekil sunucunun ana makine adı</translation>
    </message>
    <message>
        <source>Proxy hostname</source>
        <translation>Vekil sunucu ana makine adı</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Bağlantı noktası</translation>
    </message>
    <message>
        <source>Port number of the proxy</source>
        <translation>Vekil sunucunun bağlantı noktası numarası</translation>
    </message>
    <message>
        <source>Proxy port</source>
        <translation>Vekil sunucu bağlantı noktası</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Kullanıcı adı</translation>
    </message>
    <message>
        <source>Username for proxy authentication</source>
        <translation>Vekil sunucu kimlik doğrulaması için kullanıcı adı</translation>
    </message>
    <message>
        <source>Proxy username</source>
        <translation>Vekil sunucu kullanıcı adı</translation>
    </message>
    <message>
        <source>Leave it empty when the proxy needs no authentication.</source>
        <translation>Vekil sunucu kimlik doğrulama istemiyorsa boş bırakın.</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Parola</translation>
    </message>
    <message>
        <source>Password for proxy authentication</source>
        <translation>Vekil sunucu kimlik doğrulaması için parola</translation>
    </message>
    <message>
        <source>Proxy password</source>
        <translation>Vekil sunucu parolası</translation>
    </message>
    <message>
        <source>Privacy</source>
        <translation>Gizlilik</translation>
    </message>
    <message>
        <source>Do not send OS information to Palvor servers and web servers</source>
        <translation>Palvor sunucularına ve web sunucularına işletim sistemi bilgisi gönderme</translation>
    </message>
    <message>
        <source>Prevent OS information being sent to Palvor servers and web servers</source>
        <translation>İşletim sistemi bilgisinin Palvor sunucularına ve web sunucularına gönderilmesini engelle</translation>
    </message>
    <message>
        <source>Palvor services</source>
        <translation>Palvor hizmetleri</translation>
    </message>
    <message>
        <source>Check for application updates on startup</source>
        <translation>Başlangıçta uygulama güncellemelerini denetle</translation>
    </message>
    <message>
        <source>Check for new releases of Palvor automatically.</source>
        <translation>Palvor&apos;un yeni sürümlerini kendiliğinden denetle.</translation>
    </message>
    <message>
        <source>Check for plugin updates on startup</source>
        <translation>Başlangıçta eklenti güncellemelerini denetle</translation>
    </message>
    <message>
        <source>Check for new releases of plugins automatically.</source>
        <translation>Eklentilerin yeni sürümlerini kendiliğinden denetle.</translation>
    </message>
    <message>
        <source>Automatically download and install plugin updates</source>
        <translation>Eklenti güncellemelerini kendiliğinden indir ve kur</translation>
    </message>
    <message>
        <source>Submit anonymous statistics</source>
        <translation>Anonim istatistik gönder</translation>
    </message>
    <message>
        <source>Submit anonymous statistics to the Palvor project</source>
        <translation>Palvor projesine anonim istatistik gönder</translation>
    </message>
    <message>
        <source>Hide public server list</source>
        <translation>Herkese açık sunucu listesini gizle</translation>
    </message>
    <message>
        <source>When toggled this hides the public server list from the connect dialog</source>
        <translation>Açıkken bu, herkese açık sunucu listesini bağlantı penceresinden gizler</translation>
    </message>
</context>
<context>
    <name>PTTButtonWidget</name>
    <message>
        <source>Palvor PTT</source>
        <translation>Palvor Bas-Konuş</translation>
    </message>
    <message>
        <source>Push to talk</source>
        <translation>Bas-konuş</translation>
    </message>
</context>
<context>
    <name>PluginConfig</name>
    <message>
        <source>Options</source>
        <translation>Seçenekler</translation>
    </message>
    <message>
        <source>Link to Game and Transmit Position</source>
        <translation>Oyuna Bağlan ve Konumu İlet</translation>
    </message>
    <message>
        <source>Enable plugins and transmit positional information</source>
        <translation>Eklentileri etkinleştir ve konum bilgisini ilet</translation>
    </message>
    <message>
        <source>This allows plugins for supported games to fetch your in-game position and transmit it with each voice packet. This enables other users to hear your voice in-game from the direction your character is in relation to their own.</source>
        <translation>Bu, desteklenen oyunların eklentilerinin oyun içi konumunuzu almasını ve her ses paketiyle iletmesini sağlar. Böylece diğer kullanıcılar sesinizi oyunda karakterinizin onlarınkine göre bulunduğu yönden duyar.</translation>
    </message>
    <message>
        <source>Plugins</source>
        <translation>Eklentiler</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Ad</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>Etkinleştir</translation>
    </message>
    <message>
        <source>PA</source>
        <translation>KS</translation>
    </message>
    <message>
        <source>KeyEvents</source>
        <translation>Tuş olayları</translation>
    </message>
    <message>
        <source>List of plugins</source>
        <translation>Eklentilerin listesi</translation>
    </message>
    <message>
        <source>Use up and down keys to navigate through plugins. Use left and right keys to navigate between single plugin permissions.</source>
        <translation>Eklentiler arasında gezinmek için yukarı ve aşağı tuşlarını kullanın. Tek bir eklentinin izinleri arasında gezinmek için sol ve sağ tuşlarını kullanın.</translation>
    </message>
    <message>
        <source>&amp;Reload plugins</source>
        <translation>Eklentileri &amp;yeniden yükle</translation>
    </message>
    <message>
        <source>Reloads all plugins</source>
        <translation>Tüm eklentileri yeniden yükler</translation>
    </message>
    <message>
        <source>This rescans and reloads plugins. Use this if you just added or changed a plugin to the plugins directory.</source>
        <translation>Bu, eklentileri yeniden tarar ve yükler. Eklenti dizinine bir eklenti eklediyseniz ya da değiştirdiyseniz bunu kullanın.</translation>
    </message>
    <message>
        <source>Install plugin...</source>
        <translation>Eklenti kur...</translation>
    </message>
    <message>
        <source>Install a plugin from a local file</source>
        <translation>Yerel bir dosyadan eklenti kur</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;Hakkında</translation>
    </message>
    <message>
        <source>Information about plugin</source>
        <translation>Eklenti hakkında bilgi</translation>
    </message>
    <message>
        <source>This shows a small information message about the plugin.</source>
        <translation>Bu, eklentiyle ilgili küçük bir bilgi mesajı gösterir.</translation>
    </message>
    <message>
        <source>&amp;Configure</source>
        <translation>&amp;Yapılandır</translation>
    </message>
    <message>
        <source>Show configuration page of plugin</source>
        <translation>Eklentinin yapılandırma sayfasını göster</translation>
    </message>
    <message>
        <source>This shows the configuration page of the plugin, if any.</source>
        <translation>Bu, varsa eklentinin yapılandırma sayfasını gösterir.</translation>
    </message>
    <message>
        <source>Unload</source>
        <translation>Kaldır</translation>
    </message>
    <message>
        <source>Unload the currently selected plugin. This will remove it from the plugin list for the current session.</source>
        <translation>Şu an seçili eklentiyi kaldırın. Bu, onu geçerli oturum için eklenti listesinden çıkarır.</translation>
    </message>
    <message>
        <source>Plugin name</source>
        <translation>Eklenti adı</translation>
    </message>
    <message>
        <source>Plugin enabled checkbox</source>
        <translation>Eklenti etkin onay kutusu</translation>
    </message>
    <message>
        <source>Plugin positional audio permission checkbox</source>
        <translation>Eklentinin konumsal ses izni onay kutusu</translation>
    </message>
    <message>
        <source>Plugin keyboard event listen permission checkbox</source>
        <translation>Eklentinin klavye olaylarını dinleme izni onay kutusu</translation>
    </message>
    <message>
        <source>Unable to deactivate all requested features for plugin &quot;%1&quot;</source>
        <translation>&quot;%1&quot; eklentisi için istenen özelliklerin tümü kapatılamadı</translation>
    </message>
    <message>
        <source>Unable to load plugin &quot;%1&quot;</source>
        <translation>&quot;%1&quot; eklentisi yüklenemedi</translation>
    </message>
    <message>
        <source>Whether this plugin should be enabled</source>
        <translation>Bu eklentinin etkin olup olmayacağı</translation>
    </message>
    <message>
        <source>Whether the positional audio feature of this plugin should be enabled</source>
        <translation>Bu eklentinin konumsal ses özelliğinin etkin olup olmayacağı</translation>
    </message>
    <message>
        <source>This plugin does not provide support for positional audio</source>
        <translation>Bu eklenti konumsal ses desteği sağlamıyor</translation>
    </message>
    <message>
        <source>Whether this plugin has the permission to be listening to all keyboard events that occur while Palvor has focus</source>
        <translation>Bu eklentinin, Palvor odaktayken olan tüm klavye olaylarını dinleme izni olup olmadığı</translation>
    </message>
    <message>
        <source>checked</source>
        <translation>işaretli</translation>
    </message>
    <message>
        <source>unchecked</source>
        <translation>işaretsiz</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>Kullanılamıyor</translation>
    </message>
    <message>
        <source>The plugin was installed successfully</source>
        <translation>Eklenti başarıyla kuruldu</translation>
    </message>
    <message>
        <source>Plugin has no about function.</source>
        <translation>Eklentinin hakkında işlevi yok.</translation>
    </message>
    <message>
        <source>Plugin has no configure function.</source>
        <translation>Eklentinin yapılandırma işlevi yok.</translation>
    </message>
</context>
<context>
    <name>PluginInstaller</name>
    <message>
        <source>You are about to install the plugin listed below. Do you wish to proceed?</source>
        <translation>Aşağıda listelenen eklentiyi kurmak üzeresiniz. Devam etmek istiyor musunuz?</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Ad:</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Sürüm:</translation>
    </message>
    <message>
        <source>Author(s):</source>
        <translation>Yazar(lar):</translation>
    </message>
    <message>
        <source>Description:</source>
        <translation>Açıklama:</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Hayır</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Evet</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is not a valid plugin file!</source>
        <translation>&quot;%1&quot; dosyası geçerli bir eklenti dosyası değil!</translation>
    </message>
    <message>
        <source>Unable to create a temporary folder for the plugin bundle</source>
        <translation>Eklenti paketi için geçici bir klasör oluşturulamadı</translation>
    </message>
    <message>
        <source>Unable to load plugin &quot;%1&quot; - check the plugin interface!</source>
        <translation>&quot;%1&quot; eklentisi yüklenemedi - eklenti arayüzünü denetleyin!</translation>
    </message>
    <message>
        <source>Unable to copy plugin library from &quot;%1&quot; to &quot;%2&quot;</source>
        <translation>Eklenti kitaplığı &quot;%1&quot; konumundan &quot;%2&quot; konumuna kopyalanamadı</translation>
    </message>
    <message>
        <source>Unable to move plugin library to &quot;%1&quot;</source>
        <translation>Eklenti kitaplığı &quot;%1&quot; konumuna taşınamadı</translation>
    </message>
    <message>
        <source>Overwrite plugin?</source>
        <translation>Eklentinin üzerine yazılsın mı?</translation>
    </message>
    <message>
        <source>The new plugin &quot;%1&quot; (%2) is about to overwrite the already installed plugin &quot;%3&quot; (%4). Do you wish to proceed?</source>
        <translation>Yeni &quot;%1&quot; (%2) eklentisi, kurulu &quot;%3&quot; (%4) eklentisinin üzerine yazmak üzere. Devam etmek istiyor musunuz?</translation>
    </message>
    <message>
        <source>The new plugin &quot;%1&quot; (%2) is about to overwrite the file &quot;%3&quot;. Do you wish to proceed?</source>
        <translation>Yeni &quot;%1&quot; (%2) eklentisi &quot;%3&quot; dosyasının üzerine yazmak üzere. Devam etmek istiyor musunuz?</translation>
    </message>
    <message>
        <source>Unable to load the plugin bundle reader: %1</source>
        <translation>Eklenti paketi okuyucusu yüklenemedi: %1</translation>
    </message>
</context>
<context>
    <name>PluginManager</name>
    <message>
        <source>Non-plugin found in plugin directory: &quot;%1&quot; (%2)</source>
        <translation>Eklenti dizininde eklenti olmayan bir dosya bulundu: &quot;%1&quot; (%2)</translation>
    </message>
    <message>
        <source>%1 lost link</source>
        <translation>%1 bağlantısını yitirdi</translation>
    </message>
    <message>
        <source>%1 linked</source>
        <translation>%1 bağlandı</translation>
    </message>
    <message>
        <source>Plugin &quot;%1&quot; encountered a permanent error in positional data gathering</source>
        <translation>&quot;%1&quot; eklentisi konum verisi toplarken kalıcı bir hatayla karşılaştı</translation>
    </message>
</context>
<context>
    <name>PluginUpdater</name>
    <message>
        <source>The following plugins can be updated.</source>
        <translation>Aşağıdaki eklentiler güncellenebilir.</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>Tümünü seç</translation>
    </message>
    <message>
        <source>Plugin</source>
        <translation>Eklenti</translation>
    </message>
    <message>
        <source>Download-URL</source>
        <translation>İndirme URL&apos;si</translation>
    </message>
    <message>
        <source>Do you want to update the selected plugins?</source>
        <translation>Seçili eklentileri güncellemek istiyor musunuz?</translation>
    </message>
    <message>
        <source>The update for plugin &quot;%1&quot; is larger than %2 MiB and was not downloaded</source>
        <translation>&quot;%1&quot; eklentisinin güncellemesi %2 MiB&apos;tan büyük ve indirilmedi</translation>
    </message>
    <message>
        <source>Unable to download plugin update for &quot;%1&quot; from &quot;%2&quot; (%3)</source>
        <translation>&quot;%1&quot; için eklenti güncellemesi &quot;%2&quot; adresinden indirilemedi (%3)</translation>
    </message>
    <message>
        <source>Update for plugin &quot;%1&quot; failed due to too many redirects</source>
        <translation>&quot;%1&quot; eklentisinin güncellemesi çok fazla yönlendirme yüzünden başarısız oldu</translation>
    </message>
    <message>
        <source>The update for plugin &quot;%1&quot; was not downloaded: it was redirected to &quot;%2&quot;, which does not use https</source>
        <translation>&quot;%1&quot; eklentisinin güncellemesi indirilmedi: https kullanmayan &quot;%2&quot; adresine yönlendirildi</translation>
    </message>
    <message>
        <source>Unable to download plugin update for &quot;%1&quot; from &quot;%2&quot; (HTTP status code %3)</source>
        <translation>&quot;%1&quot; için eklenti güncellemesi &quot;%2&quot; adresinden indirilemedi (HTTP durum kodu %3)</translation>
    </message>
    <message>
        <source>Successfully updated plugin &quot;%1&quot;</source>
        <translation>&quot;%1&quot; eklentisi başarıyla güncellendi</translation>
    </message>
</context>
<context>
    <name>PositionalAudioViewer</name>
    <message>
        <source>Positional Audio Viewer</source>
        <translation>Konumsal Ses Görüntüleyici</translation>
    </message>
    <message>
        <source>Player position</source>
        <translation>Oyuncu konumu</translation>
    </message>
    <message>
        <source>Player direction</source>
        <translation>Oyuncu yönü</translation>
    </message>
    <message>
        <source>Player axis</source>
        <translation>Oyuncu ekseni</translation>
    </message>
    <message>
        <source>Camera position</source>
        <translation>Kamera konumu</translation>
    </message>
    <message>
        <source>Camera direction</source>
        <translation>Kamera yönü</translation>
    </message>
    <message>
        <source>Camera axis</source>
        <translation>Kamera ekseni</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Bilgi</translation>
    </message>
    <message>
        <source>Context</source>
        <translation>Bağlam</translation>
    </message>
    <message>
        <source>Identity</source>
        <translation>Kimlik</translation>
    </message>
</context>
<context>
    <name>QApplication</name>
    <message>
        <source>Failed to restart palvor</source>
        <translation>Palvor yeniden başlatılamadı</translation>
    </message>
    <message>
        <source>Palvor failed to restart itself. Please restart it manually.</source>
        <translation>Palvor kendini yeniden başlatamadı. Lütfen onu el ile yeniden başlatın.</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>The directories in which Palvor searches for extra translation files are:
</source>
        <translation>Palvor&apos;un ek çeviri dosyalarını aradığı dizinler şunlar:
</translation>
    </message>
    <message>
        <source>Invocation</source>
        <translation>Çağırma</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Kapalı</translation>
    </message>
    <message>
        <source>Echo cancellation is disabled.</source>
        <translation>Yankı giderme kapalı.</translation>
    </message>
    <message>
        <source>Mixed echo cancellation (speex)</source>
        <translation>Karışık yankı giderme (speex)</translation>
    </message>
    <message>
        <source>Mixed has low CPU impact, but only works well if your speakers are equally loud and equidistant from the microphone.</source>
        <translation>Karışık kip işlemciyi az yorar, ama yalnızca hoparlörleriniz eşit yükseklikteyse ve mikrofondan eşit uzaklıktaysa iyi çalışır.</translation>
    </message>
    <message>
        <source>Multichannel echo cancellation (speex)</source>
        <translation>Çok kanallı yankı giderme (speex)</translation>
    </message>
    <message>
        <source>Multichannel echo cancellation provides much better echo cancellation, but at a higher CPU cost. Multichannel echo cancellation requires more CPU, so you should try mixed first.</source>
        <translation>Çok kanallı yankı giderme çok daha iyi yankı giderir, ama işlemciyi daha çok yorar. Çok kanallı yankı giderme daha fazla işlemci gücü istediğinden önce karışık kipi denemelisiniz.</translation>
    </message>
    <message>
        <source>EXPERIMENTAL: Acoustic echo cancellation (Apple).</source>
        <translation>DENEYSEL: Akustik yankı giderme (Apple).</translation>
    </message>
    <message>
        <source>The support for this option is experimental only! This option works best when using built-in microphone and speaker.</source>
        <translation>Bu seçeneğin desteği yalnızca deneyseldir! Bu seçenek en iyi yerleşik mikrofon ve hoparlör kullanılırken çalışır.</translation>
    </message>
    <message>
        <source>Unknown Version</source>
        <translation>Bilinmeyen Sürüm</translation>
    </message>
    <message>
        <source>Shortcuts migration incomplete</source>
        <translation>Kısayolların taşınması tamamlanmadı</translation>
    </message>
    <message>
        <source>Unfortunately %1 shortcut(s) could not be migrated.
You can register them again.</source>
        <translation>Ne yazık ki %1 kısayol taşınamadı.
Onları yeniden kaydedebilirsiniz.</translation>
    </message>
    <message>
        <source>Reset all settings?</source>
        <translation>Tüm ayarlar sıfırlansın mı?</translation>
    </message>
    <message>
        <source>Do you really want to reset all settings (not only the ones currently visible) to their default value?</source>
        <translation>Tüm ayarları (yalnızca şu an görünenleri değil) gerçekten varsayılan değerlerine sıfırlamak istiyor musunuz?</translation>
    </message>
    <message>
        <source>All messages</source>
        <translation>Tüm mesajlar</translation>
    </message>
    <message>
        <source>&lt;p&gt;You&apos;re using a Palvor version that &lt;b&gt;explicitly disabled&lt;/b&gt; update-checks.&lt;/p&gt;&lt;p&gt;This means that the update notification you might receive by using this option will &lt;b&gt;most likely be meaningless&lt;/b&gt; for you.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Güncelleme denetimlerini &lt;b&gt;açıkça kapatmış&lt;/b&gt; bir Palvor sürümü kullanıyorsunuz.&lt;/p&gt;&lt;p&gt;Bu, bu seçenekle alabileceğiniz güncelleme bildiriminin sizin için &lt;b&gt;büyük olasılıkla anlamsız&lt;/b&gt; olacağı demektir.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;A copy of Palvor installed from your distribution&apos;s package repository is updated by that repository, on its own schedule.&lt;/p&gt;&lt;p&gt;To install Palvor in another way, see the project&apos;s source repository.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Dağıtımınızın paket deposundan kurulan bir Palvor, o depo tarafından kendi takvimiyle güncellenir.&lt;/p&gt;&lt;p&gt;Palvor&apos;u başka bir yolla kurmak için projenin kaynak deposuna bakın.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Open this link?
%1</source>
        <translation>Bu bağlantı açılsın mı?
%1</translation>
    </message>
    <message>
        <source>Add Link</source>
        <translation>Bağlantı Ekle</translation>
    </message>
    <message>
        <source>URL</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Metin</translation>
    </message>
    <message>
        <source>&amp;Bold</source>
        <translation>&amp;Kalın</translation>
    </message>
    <message>
        <source>&amp;Italic</source>
        <translation>&amp;İtalik</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>İtalik</translation>
    </message>
    <message>
        <source>Underline</source>
        <translation>Altı çizili</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Renk</translation>
    </message>
    <message>
        <source>Insert Link</source>
        <translation>Bağlantı Ekle</translation>
    </message>
    <message>
        <source>Insert Image</source>
        <translation>Resim Ekle</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Görüntü</translation>
    </message>
    <message>
        <source>Source Text</source>
        <translation>Kaynak Metin</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Mesaj</translation>
    </message>
    <message>
        <source>Send recursively to subchannels</source>
        <translation>Alt kanallara da gönder</translation>
    </message>
    <message>
        <source>If checked the message is recursively sent to all subchannels</source>
        <translation>İşaretliyse mesaj tüm alt kanallara da gönderilir</translation>
    </message>
    <message>
        <source>Failed to load image</source>
        <translation>Resim yüklenemedi</translation>
    </message>
    <message>
        <source>Local Mute</source>
        <translation>Yerel Susturma</translation>
    </message>
    <message>
        <source>Ignore Messages</source>
        <translation>Mesajları Yok Say</translation>
    </message>
    <message>
        <source>Disable Text-To-Speech</source>
        <translation>Metin Okumayı Kapat</translation>
    </message>
    <message>
        <source>Local Nickname Adjustment...</source>
        <translation>Yerel Takma Ad Ayarı...</translation>
    </message>
    <message>
        <source>empty</source>
        <translation>boş</translation>
    </message>
    <message>
        <source>Listening for input</source>
        <translation>Giriş bekleniyor</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Ekle</translation>
    </message>
    <message>
        <source>&lt;b&gt;Blocked URL scheme &quot;%1&quot;&lt;/b&gt;</source>
        <translation>&lt;b&gt;Engellenen URL şeması &quot;%1&quot;&lt;/b&gt;</translation>
    </message>
    <message>
        <source>The URL uses a scheme that has been blocked for security reasons.</source>
        <translation>URL, güvenlik nedeniyle engellenmiş bir şema kullanıyor.</translation>
    </message>
</context>
<context>
    <name>RichTextEditor</name>
    <message>
        <source>Failed to load image</source>
        <translation>Resim yüklenemedi</translation>
    </message>
    <message>
        <source>Image file too large to embed in document. Please use images smaller than %1 kB.</source>
        <translation>Resim dosyası belgeye gömülemeyecek kadar büyük. Lütfen %1 kB&apos;tan küçük resimler kullanın.</translation>
    </message>
    <message>
        <source>Message is too long.</source>
        <translation>Mesaj çok uzun.</translation>
    </message>
</context>
<context>
    <name>SearchDialog</name>
    <message>
        <source>Search</source>
        <translation>Ara</translation>
    </message>
    <message>
        <source>Enter search String...</source>
        <translation>Arama dizgisi girin...</translation>
    </message>
    <message>
        <source>Search string</source>
        <translation>Arama dizgisi</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Seçenekler</translation>
    </message>
    <message>
        <source>Search for:</source>
        <translation>Aranacak:</translation>
    </message>
    <message>
        <source>Whether to search for users</source>
        <translation>Kullanıcıların aranıp aranmayacağı</translation>
    </message>
    <message>
        <source>&amp;Users</source>
        <translation>&amp;Kullanıcılar</translation>
    </message>
    <message>
        <source>Whether to search for channels</source>
        <translation>Kanalların aranıp aranmayacağı</translation>
    </message>
    <message>
        <source>&amp;Channels</source>
        <translation>&amp;Kanallar</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Seçenekler:</translation>
    </message>
    <message>
        <source>Whether the search should be performed case-sensitively</source>
        <translation>Aramanın büyük/küçük harfe duyarlı yapılıp yapılmayacağı</translation>
    </message>
    <message>
        <source>Case-&amp;sensitive</source>
        <translation>Büyük/küçük harfe &amp;duyarlı</translation>
    </message>
    <message>
        <source>Whether the search string should be interpreted as a regular expression</source>
        <translation>Arama dizgisinin düzenli ifade olarak yorumlanıp yorumlanmayacağı</translation>
    </message>
    <message>
        <source>&amp;RegEx</source>
        <translation>&amp;RegEx</translation>
    </message>
    <message>
        <source>Search results</source>
        <translation>Arama sonuçları</translation>
    </message>
    <message>
        <source>Use up and down keys to navigate through the search results.</source>
        <translation>Arama sonuçları arasında gezinmek için yukarı ve aşağı tuşlarını kullanın.</translation>
    </message>
</context>
<context>
    <name>ServerHandler</name>
    <message>
        <source>Unable to resolve hostname</source>
        <translation>Ana makine adı çözümlenemiyor</translation>
    </message>
    <message>
        <source>Connection timed out</source>
        <translation>Bağlantı zaman aşımına uğradı</translation>
    </message>
    <message>
        <source>Server is not responding to TCP pings</source>
        <translation>Sunucu TCP ping&apos;lerine yanıt vermiyor</translation>
    </message>
    <message>
        <source>UDP packets cannot be received from the server. Switching to TCP mode.</source>
        <translation>Sunucudan UDP paketleri alınamıyor. TCP kipine geçiliyor.</translation>
    </message>
    <message>
        <source>UDP packets cannot be sent to the server. Switching to TCP mode.</source>
        <translation>Sunucuya UDP paketleri gönderilemiyor. TCP kipine geçiliyor.</translation>
    </message>
    <message>
        <source>UDP packets cannot be sent to or received from the server. Switching to TCP mode.</source>
        <translation>Sunucuya UDP paketleri gönderilemiyor ve ondan alınamıyor. TCP kipine geçiliyor.</translation>
    </message>
    <message>
        <source>UDP packets can be sent to and received from the server. Switching back to UDP mode.</source>
        <translation>Sunucuya UDP paketleri gönderilebiliyor ve ondan alınabiliyor. UDP kipine geri dönülüyor.</translation>
    </message>
</context>
<context>
    <name>ServerInformation</name>
    <message>
        <source>Unknown</source>
        <translation>Bilinmiyor</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Evet</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Hayır</translation>
    </message>
    <message>
        <source>Server information</source>
        <translation>Sunucu bilgisi</translation>
    </message>
    <message>
        <source>Server Information</source>
        <translation>Sunucu Bilgisi</translation>
    </message>
    <message>
        <source>&lt;b&gt;Host:&lt;/b&gt;</source>
        <translation>&lt;b&gt;Ana makine:&lt;/b&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Users:&lt;/b&gt;</source>
        <translation>&lt;b&gt;Kullanıcılar:&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Ses</translation>
    </message>
    <message>
        <source>&lt;b&gt;Current:&lt;/b&gt;</source>
        <translation>&lt;b&gt;Geçerli:&lt;/b&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Codec:&lt;/b&gt;</source>
        <translation>&lt;b&gt;Kodlayıcı:&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Connection details</source>
        <translation>Bağlantı ayrıntıları</translation>
    </message>
    <message>
        <source>Voice packets is currently sent over TCP.</source>
        <translation>Ses paketleri şu an TCP üzerinden gönderiliyor.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Encryption:&lt;/b&gt;</source>
        <translation>&lt;b&gt;Şifreleme:&lt;/b&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Avg. latency:&lt;/b&gt;</source>
        <translation>&lt;b&gt;Ort. gecikme:&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>İstatistikler</translation>
    </message>
    <message>
        <source>Outgoing</source>
        <translation>Giden</translation>
    </message>
    <message>
        <source>Incoming</source>
        <translation>Gelen</translation>
    </message>
    <message>
        <source>Good</source>
        <translation>İyi</translation>
    </message>
    <message>
        <source>Late</source>
        <translation>Geç</translation>
    </message>
    <message>
        <source>Lost</source>
        <translation>Kayıp</translation>
    </message>
    <message>
        <source>Resync</source>
        <translation>Yeniden eşzamanlama</translation>
    </message>
    <message>
        <source>UDP (Voice)</source>
        <translation>UDP (Ses)</translation>
    </message>
    <message>
        <source>TCP Parameters</source>
        <translation>TCP Değişkenleri</translation>
    </message>
    <message>
        <source>&lt;b&gt;TLS version:&lt;/b&gt;</source>
        <translation>&lt;b&gt;TLS sürümü:&lt;/b&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Cipher suite:&lt;/b&gt;</source>
        <translation>&lt;b&gt;Şifre takımı:&lt;/b&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;PFS:&lt;/b&gt;</source>
        <translation>&lt;b&gt;PFS:&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Whether the connection supports perfect forward secrecy (PFS).</source>
        <translation>Bağlantının kusursuz ileri gizliliği (PFS) destekleyip desteklemediği.</translation>
    </message>
    <message>
        <source>TCP (Control)</source>
        <translation>TCP (Denetim)</translation>
    </message>
    <message>
        <source>&amp;View Certificate</source>
        <translation>Sertifikayı &amp;Görüntüle</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;Tamam</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Bağlantı noktası:</translation>
    </message>
    <message>
        <source>Protocol:</source>
        <translation>Protokol:</translation>
    </message>
    <message>
        <source>Release:</source>
        <translation>Sürüm:</translation>
    </message>
    <message>
        <source>OS:</source>
        <translation>İşletim sistemi:</translation>
    </message>
    <message>
        <source>Allowed:</source>
        <translation>İzin verilen:</translation>
    </message>
</context>
<context>
    <name>ServerView</name>
    <message>
        <source>Favorite</source>
        <translation>Sık kullanılan</translation>
    </message>
    <message>
        <source>Public Internet</source>
        <translation>Herkese Açık İnternet</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>The settings file %1 could not be read (%2), so its settings were not used. The file is kept unchanged as %3.</source>
        <translation>%1 ayar dosyası okunamadı (%2), bu yüzden ayarları kullanılmadı. Dosya %3 olarak değiştirilmeden tutuluyor.</translation>
    </message>
    <message>
        <source>Your certificate was taken over from it.</source>
        <translation>Sertifikanız ondan alındı.</translation>
    </message>
</context>
<context>
    <name>ShortcutActionWidget</name>
    <message>
        <source>Unassigned</source>
        <translation>Atanmamış</translation>
    </message>
</context>
<context>
    <name>ShortcutDelegate</name>
    <message>
        <source>Press to show button combination</source>
        <translation>Düğme birleşimini göstermek için basın</translation>
    </message>
</context>
<context>
    <name>ShortcutTargetDialog</name>
    <message>
        <source>Root</source>
        <translation>Kök</translation>
    </message>
    <message>
        <source>Parent</source>
        <translation>Üst</translation>
    </message>
    <message>
        <source>Current</source>
        <translation>Geçerli</translation>
    </message>
</context>
<context>
    <name>ShortcutTargetWidget</name>
    <message>
        <source>Current selection</source>
        <translation>Geçerli seçim</translation>
    </message>
    <message>
        <source>Empty</source>
        <translation>Boş</translation>
    </message>
    <message>
        <source>Invalid</source>
        <translation>Geçersiz</translation>
    </message>
    <message>
        <source>Root</source>
        <translation>Kök</translation>
    </message>
    <message>
        <source>Parent</source>
        <translation>Üst</translation>
    </message>
    <message>
        <source>Current</source>
        <translation>Geçerli</translation>
    </message>
</context>
<context>
    <name>ShortcutToggleWidget</name>
    <message>
        <source>Off</source>
        <translation>Kapalı</translation>
    </message>
    <message>
        <source>Toggle</source>
        <translation>Aç/Kapat</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Açık</translation>
    </message>
</context>
<context>
    <name>TalkingUI</name>
    <message>
        <source>Talking UI</source>
        <translation>Konuşanlar Penceresi</translation>
    </message>
</context>
<context>
    <name>Tokens</name>
    <message>
        <source>Palvor - Access Tokens</source>
        <translation>Palvor - Erişim Belirteçleri</translation>
    </message>
    <message>
        <source>List of access tokens on current server</source>
        <translation>Geçerli sunucudaki erişim belirteçlerinin listesi</translation>
    </message>
    <message>
        <source>Token List</source>
        <translation>Belirteç Listesi</translation>
    </message>
    <message>
        <source>Use the arrow keys to navigate this list of access tokens. The tokens are displayed in plain text.</source>
        <translation>Bu erişim belirteçleri listesinde gezinmek için ok tuşlarını kullanın. Belirteçler düz metin olarak gösterilir.</translation>
    </message>
    <message>
        <source>&lt;b&gt;This is an editable list of access tokens on the connected server.&lt;/b&gt;
&lt;br /&gt;
An access token is a text string, which can be used as a password for very simple access management on channels. Palvor will remember the tokens you&apos;ve used and resend them to the server next time you reconnect, so you don&apos;t have to enter these every time.
</source>
        <translation>&lt;b&gt;Bu, bağlı sunucudaki erişim belirteçlerinin düzenlenebilir bir listesidir.&lt;/b&gt;
&lt;br /&gt;
Erişim belirteci, kanallarda çok basit erişim yönetimi için parola olarak kullanılabilen bir metin dizgisidir. Palvor kullandığınız belirteçleri hatırlar ve bir dahaki bağlanışınızda sunucuya yeniden gönderir; böylece onları her seferinde girmeniz gerekmez.
</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Ekle</translation>
    </message>
    <message>
        <source>Add a token</source>
        <translation>Belirteç ekle</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Kaldır</translation>
    </message>
    <message>
        <source>Remove a token</source>
        <translation>Belirteci kaldır</translation>
    </message>
    <message>
        <source>Empty Token</source>
        <translation>Boş Belirteç</translation>
    </message>
</context>
<context>
    <name>UserEdit</name>
    <message numerus="yes">
        <source>Registered users: %n account(s)</source>
        <translation>
            <numerusform>Kayıtlı kullanıcılar: %n hesap</numerusform>
        </translation>
    </message>
    <message>
        <source>Registered Users</source>
        <translation>Kayıtlı Kullanıcılar</translation>
    </message>
    <message>
        <source>User list</source>
        <translation>Kullanıcı listesi</translation>
    </message>
    <message>
        <source>Search for user</source>
        <translation>Kullanıcı ara</translation>
    </message>
    <message>
        <source>Who are you looking for?</source>
        <translation>Kimi arıyorsunuz?</translation>
    </message>
    <message>
        <source>Inactive for</source>
        <translation>Etkin olmama süresi</translation>
    </message>
    <message>
        <source>Filter for inactivity</source>
        <translation>Etkin olmama süresine göre süz</translation>
    </message>
    <message>
        <source>Days</source>
        <translation>Gün</translation>
    </message>
    <message>
        <source>Weeks</source>
        <translation>Hafta</translation>
    </message>
    <message>
        <source>Months</source>
        <translation>Ay</translation>
    </message>
    <message>
        <source>Years</source>
        <translation>Yıl</translation>
    </message>
    <message>
        <source>Set inactivity filter mode</source>
        <translation>Etkin olmama süzgeci kipini ayarla</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Yeniden adlandır</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Kaldır</translation>
    </message>
</context>
<context>
    <name>UserInformation</name>
    <message>
        <source>User Information</source>
        <translation>Kullanıcı Bilgisi</translation>
    </message>
    <message>
        <source>Not Reported</source>
        <translation>Bildirilmedi</translation>
    </message>
    <message>
        <source>Connection Information</source>
        <translation>Bağlantı Bilgisi</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Sürüm</translation>
    </message>
    <message>
        <source>Warning: The server seems to report a truncated protocol version for this client. (See: &lt;a href=&quot;https://drenot.org/documentation/user/truncated-version/&quot;&gt;Report 1&lt;/a&gt;)</source>
        <translation>Uyarı: Sunucu bu istemci için kırpılmış bir protokol sürümü bildiriyor gibi görünüyor. (Bakın: &lt;a href=&quot;https://drenot.org/documentation/user/truncated-version/&quot;&gt;Rapor 1&lt;/a&gt;)</translation>
    </message>
    <message>
        <source>OS</source>
        <translation>İşletim sistemi</translation>
    </message>
    <message>
        <source>Certificate</source>
        <translation>Sertifika</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Ayrıntılar</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>IP Adresi</translation>
    </message>
    <message>
        <source>Ping Statistics</source>
        <translation>Ping İstatistikleri</translation>
    </message>
    <message>
        <source>Pings received</source>
        <translation>Alınan ping&apos;ler</translation>
    </message>
    <message>
        <source>Average ping</source>
        <translation>Ortalama ping</translation>
    </message>
    <message>
        <source>Ping deviation</source>
        <translation>Ping sapması</translation>
    </message>
    <message>
        <source>TCP (Control)</source>
        <translation>TCP (Denetim)</translation>
    </message>
    <message>
        <source>UDP (Voice)</source>
        <translation>UDP (Ses)</translation>
    </message>
    <message>
        <source>UDP Network statistics</source>
        <translation>UDP Ağ istatistikleri</translation>
    </message>
    <message>
        <source>Good</source>
        <translation>İyi</translation>
    </message>
    <message>
        <source>Late</source>
        <translation>Geç</translation>
    </message>
    <message>
        <source>Lost</source>
        <translation>Kayıp</translation>
    </message>
    <message>
        <source>Resync</source>
        <translation>Yeniden eşzamanlama</translation>
    </message>
    <message>
        <source>From Client</source>
        <translation>İstemciden</translation>
    </message>
    <message>
        <source>To Client</source>
        <translation>İstemciye</translation>
    </message>
    <message>
        <source>Bandwidth</source>
        <comment>GroupBox</comment>
        <translation>Bant genişliği</translation>
    </message>
    <message>
        <source>Connection time</source>
        <translation>Bağlantı süresi</translation>
    </message>
    <message>
        <source>Bandwidth</source>
        <comment>Label</comment>
        <translation>Bant genişliği</translation>
    </message>
    <message>
        <source>%1w</source>
        <translation>%1hf</translation>
    </message>
    <message>
        <source>%1d</source>
        <translation>%1g</translation>
    </message>
    <message>
        <source>%1h</source>
        <translation>%1sa</translation>
    </message>
    <message>
        <source>%1m</source>
        <translation>%1dk</translation>
    </message>
    <message>
        <source>%1s</source>
        <translation>%1sn</translation>
    </message>
    <message>
        <source>, </source>
        <translation>, </translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Supported</source>
        <translation>Destekleniyor</translation>
    </message>
    <message>
        <source>Not Supported</source>
        <translation>Desteklenmiyor</translation>
    </message>
    <message>
        <source>%1 online (%2 idle)</source>
        <translation>%1 çevrim içi (%2 boşta)</translation>
    </message>
    <message>
        <source>%1 online</source>
        <translation>%1 çevrim içi</translation>
    </message>
    <message>
        <source>%1 kbit/s</source>
        <translation>%1 kbit/sn</translation>
    </message>
</context>
<context>
    <name>UserListModel</name>
    <message>
        <source>Nick</source>
        <translation>Takma ad</translation>
    </message>
    <message>
        <source>Inactive days</source>
        <translation>Etkin olmayan günler</translation>
    </message>
    <message>
        <source>Last channel</source>
        <translation>Son kanal</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Asla</translation>
    </message>
    <message>
        <source>Last seen: %1</source>
        <translation>Son görülme: %1</translation>
    </message>
    <message>
        <source>Channel ID: %1</source>
        <translation>Kanal kimliği: %1</translation>
    </message>
</context>
<context>
    <name>UserLocalNicknameDialog</name>
    <message>
        <source>Local nickname for other users</source>
        <translation>Diğer kullanıcılar için yerel takma ad</translation>
    </message>
    <message>
        <source>&lt;b&gt;Adjust the nickname of other users locally&lt;/b&gt;&lt;br /&gt;</source>
        <translation>&lt;b&gt;Diğer kullanıcıların takma adını yerel olarak ayarla&lt;/b&gt;&lt;br /&gt;</translation>
    </message>
    <message>
        <source>User nickname</source>
        <translation>Kullanıcı takma adı</translation>
    </message>
    <message>
        <source>Adjusting local nickname for %1</source>
        <translation>%1 için yerel takma ad ayarlanıyor</translation>
    </message>
</context>
<context>
    <name>UserLocalVolumeSlider</name>
    <message>
        <source>Local Volume Adjustment...</source>
        <translation>Yerel Ses Düzeyi Ayarı...</translation>
    </message>
</context>
<context>
    <name>UserModel</name>
    <message>
        <source>Name</source>
        <translation>Ad</translation>
    </message>
    <message>
        <source>Flags</source>
        <translation>Bayraklar</translation>
    </message>
    <message>
        <source>Are you sure you want to drag this user?</source>
        <translation>Bu kullanıcıyı sürüklemek istediğinizden emin misiniz?</translation>
    </message>
    <message>
        <source>Are you sure you want to drag this channel?</source>
        <translation>Bu kanalı sürüklemek istediğinizden emin misiniz?</translation>
    </message>
    <message>
        <source>Cannot perform this movement automatically, please reset the numeric sorting indicators or adjust it manually.</source>
        <translation>Bu taşıma kendiliğinden yapılamıyor; lütfen sayısal sıralama göstergelerini sıfırlayın ya da el ile düzenleyin.</translation>
    </message>
    <message>
        <source>Channel Listener</source>
        <translation>Kanal Dinleyicisi</translation>
    </message>
    <message>
        <source>This channel listener belongs to %1</source>
        <translation>Bu kanal dinleyicisi %1 kullanıcısına ait</translation>
    </message>
</context>
<context>
    <name>ViewCert</name>
    <message>
        <source>RSA</source>
        <translation>RSA</translation>
    </message>
    <message>
        <source>EC</source>
        <translation>YG</translation>
    </message>
    <message>
        <source>DSA</source>
        <translation>DSA</translation>
    </message>
    <message>
        <source>Certificate Chain Details</source>
        <translation>Sertifika Zinciri Ayrıntıları</translation>
    </message>
    <message>
        <source>Certificate chain</source>
        <translation>Sertifika zinciri</translation>
    </message>
    <message>
        <source>Certificate details</source>
        <translation>Sertifika ayrıntıları</translation>
    </message>
    <message>
        <source>Common Name</source>
        <translation>Ortak Ad</translation>
    </message>
    <message>
        <source>Organization</source>
        <translation>Kuruluş</translation>
    </message>
    <message>
        <source>Subunit</source>
        <translation>Alt birim</translation>
    </message>
    <message>
        <source>Country</source>
        <translation>Ülke</translation>
    </message>
    <message>
        <source>Locality</source>
        <translation>Yer</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Eyalet</translation>
    </message>
    <message>
        <source>Valid from: %1</source>
        <translation>Geçerlilik başlangıcı: %1</translation>
    </message>
    <message>
        <source>Valid to: %1</source>
        <translation>Geçerlilik sonu: %1</translation>
    </message>
    <message>
        <source>Serial: %1</source>
        <translation>Seri numarası: %1</translation>
    </message>
    <message>
        <source>Public Key: %1 bits %2</source>
        <translation>Açık Anahtar: %1 bit %2</translation>
    </message>
    <message>
        <source>Digest (SHA-1): %1</source>
        <translation>Özet (SHA-1): %1</translation>
    </message>
    <message>
        <source>Digest (SHA-256): %1</source>
        <translation>Özet (SHA-256): %1</translation>
    </message>
    <message>
        <source>Email: %1</source>
        <translation>E-posta: %1</translation>
    </message>
    <message>
        <source>DNS: %1</source>
        <translation>DNS: %1</translation>
    </message>
    <message>
        <source>Issued by:</source>
        <translation>Veren:</translation>
    </message>
    <message>
        <source>Unit Name</source>
        <translation>Birim Adı</translation>
    </message>
</context>
<context>
    <name>VoiceRecorder</name>
    <message>
        <source>.wav - Uncompressed</source>
        <translation>.wav - Sıkıştırılmamış</translation>
    </message>
    <message>
        <source>.ogg (Vorbis) - Compressed</source>
        <translation>.ogg (Vorbis) - Sıkıştırılmış</translation>
    </message>
    <message>
        <source>.au - Uncompressed</source>
        <translation>.au - Sıkıştırılmamış</translation>
    </message>
    <message>
        <source>.flac - Lossless compressed</source>
        <translation>.flac - Kayıpsız sıkıştırılmış</translation>
    </message>
    <message>
        <source>.opus - Lossy compressed</source>
        <translation>.opus - Kayıplı sıkıştırılmış</translation>
    </message>
    <message>
        <source>.mp3 - Lossy compressed</source>
        <translation>.mp3 - Kayıplı sıkıştırılmış</translation>
    </message>
    <message>
        <source>Recorder failed to write to file for &apos;%1&apos;</source>
        <translation>Kaydedici &apos;%1&apos; için dosyaya yazamadı</translation>
    </message>
    <message>
        <source>Recorder failed to create directory &apos;%1&apos;</source>
        <translation>Kaydedici &apos;%1&apos; dizinini oluşturamadı</translation>
    </message>
    <message>
        <source>Recorder failed to open file &apos;%1&apos;</source>
        <translation>Kaydedici &apos;%1&apos; dosyasını açamadı</translation>
    </message>
</context>
<context>
    <name>VoiceRecorderDialog</name>
    <message>
        <source>Valid variables are:</source>
        <translation>Geçerli değişkenler:</translation>
    </message>
    <message>
        <source>Inserts the user&apos;s name</source>
        <translation>Kullanıcının adını ekler</translation>
    </message>
    <message>
        <source>Inserts the current date</source>
        <translation>Geçerli tarihi ekler</translation>
    </message>
    <message>
        <source>Inserts the current time</source>
        <translation>Geçerli saati ekler</translation>
    </message>
    <message>
        <source>Inserts the hostname</source>
        <translation>Ana makine adını ekler</translation>
    </message>
    <message>
        <source>Recorder</source>
        <translation>Kaydedici</translation>
    </message>
    <message>
        <source>Control</source>
        <translation>Denetim</translation>
    </message>
    <message>
        <source>&amp;Start</source>
        <translation>&amp;Başlat</translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation>&amp;Durdur</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Çıkış</translation>
    </message>
    <message>
        <source>Output format</source>
        <translation>Çıkış biçimi</translation>
    </message>
    <message>
        <source>Target directory</source>
        <translation>Hedef dizin</translation>
    </message>
    <message>
        <source>This field contains the directory path to store any voice recordings in. Use the &quot;browse&quot; button to open a file dialog.</source>
        <translation>Bu alan, ses kayıtlarının saklanacağı dizin yolunu içerir. Bir dosya penceresi açmak için &quot;Gözat&quot; düğmesini kullanın.</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation>&amp;Gözat...</translation>
    </message>
    <message>
        <source>Filename</source>
        <translation>Dosya adı</translation>
    </message>
    <message>
        <source>This field contains the filename any voice recording is saved as. Various variables can be used to augment the filename. For example %time for the current time.</source>
        <translation>Bu alan, her ses kaydının kaydedileceği dosya adını içerir. Dosya adını zenginleştirmek için çeşitli değişkenler kullanılabilir. Örneğin geçerli saat için %time.</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Kip</translation>
    </message>
    <message>
        <source>Downmix</source>
        <translation>Aşağı karıştır</translation>
    </message>
    <message>
        <source>Multichannel</source>
        <translation>Çok kanallı</translation>
    </message>
    <message>
        <source>Unable to start recording. Not connected to a server.</source>
        <translation>Kayıt başlatılamıyor. Bir sunucuya bağlı değilsiniz.</translation>
    </message>
    <message>
        <source>The server you are currently connected to is version 1.2.2 or older. For privacy reasons, recording on servers of versions older than 1.2.3 is not possible.
Please contact your server administrator for further information.</source>
        <translation>Şu an bağlı olduğunuz sunucu 1.2.2 ya da daha eski bir sürüm. Gizlilik nedeniyle 1.2.3&apos;ten eski sürümlü sunucularda kayıt yapılamaz.
Daha fazla bilgi için lütfen sunucu yöneticinizle görüşün.</translation>
    </message>
    <message>
        <source>There is already a recorder active for this server.</source>
        <translation>Bu sunucu için zaten etkin bir kaydedici var.</translation>
    </message>
    <message>
        <source>Please select a recording format.</source>
        <translation>Lütfen bir kayıt biçimi seçin.</translation>
    </message>
    <message>
        <source>Unable to start recording - the audio output is miconfigured (0Hz sample rate)</source>
        <translation>Kayıt başlatılamıyor - ses çıkışı yanlış yapılandırılmış (0Hz örnekleme hızı)</translation>
    </message>
    <message>
        <source>Stopping</source>
        <translation>Durduruluyor</translation>
    </message>
    <message>
        <source>Select target directory</source>
        <translation>Hedef dizini seçin</translation>
    </message>
    <message>
        <source>Recorder still running</source>
        <translation>Kaydedici hâlâ çalışıyor</translation>
    </message>
    <message>
        <source>Closing the recorder without stopping it will discard unwritten audio. Do you really want to close the recorder?</source>
        <translation>Kaydediciyi durdurmadan kapatmak, yazılmamış sesi atar. Kaydediciyi gerçekten kapatmak istiyor musunuz?</translation>
    </message>
</context>
<context>
    <name>VolumeSliderWidgetAction</name>
    <message>
        <source>0 db</source>
        <translation>0 db</translation>
    </message>
    <message>
        <source>Local volume adjustment</source>
        <translation>Yerel ses düzeyi ayarı</translation>
    </message>
    <message>
        <source>%01dB</source>
        <translation>%01dB</translation>
    </message>
    <message>
        <source>%1: %2%3 dB</source>
        <translation>%1: %2%3 dB</translation>
    </message>
    <message>
        <source>Volume Adjustment</source>
        <translation>Ses Düzeyi Ayarı</translation>
    </message>
</context>
<context>
    <name>WASAPIInput</name>
    <message>
        <source>Access to the microphone was denied. Please check that your operating system&apos;s microphone settings allow Palvor to use the microphone.</source>
        <translation>Mikrofona erişim reddedildi. Lütfen işletim sisteminizin mikrofon ayarlarının Palvor&apos;un mikrofonu kullanmasına izin verdiğini denetleyin.</translation>
    </message>
</context>
<context>
    <name>WASAPISystem</name>
    <message>
        <source>Default Device</source>
        <translation>Varsayılan Aygıt</translation>
    </message>
</context>
</TS>
